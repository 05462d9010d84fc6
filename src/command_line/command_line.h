#pragma once
// The command-line front end, for scripts and CI: options in place of the four questions, names
// taken as the shell gives them, one diagnostic on standard error for every failure, the report,
// the summary and the page replaced whole or not at all, and an exit status that can fail a build.

namespace vorndal {

/// Runs the tool for the arguments `argv[1..argc-1]` (at least one) and returns the exit status:
/// 0 the report is complete (or help or version shown), 1 an interrupt ended the run, 2 a failure
/// or a usage error, 3 complete with --fail-at-threshold and a routine row in the report.
/// Standard output carries only the report, the summary or the page, whichever is sent there.
int run_command_line(int argc, const char* const* argv);

}  // namespace vorndal
