#pragma once
// The run control: the tool's whole main sequence and its single failure handler. It owns every
// piece of state of a run and hands it by reference to the table filter and the report writer.

#include <string_view>

namespace vorndal {

/// Exit statuses of a run.
inline constexpr int exit_complete = 0;     // the report is complete
inline constexpr int exit_interrupted = 1;  // an interrupt ended the run
inline constexpr int exit_failed = 2;       // the failure message was shown

/// Runs the dialogue on standard input and output and writes the report: banner, the four
/// questions (table file, report file, threshold, language), the report, closing both files.
/// Every failure ends the run with the one failure message. `path_variable` is the PATH the table
/// file is looked for along. Returns the exit status.
int run_dialogue(std::string_view path_variable);

/// The program: with no argument the dialogue; "--help" and "--version" print on standard output;
/// anything else is a usage error on standard error. Returns the exit status.
int run_program(int argc, const char* const* argv, const char* path_variable);

}  // namespace vorndal
