#pragma once
// The program: chooses the front end from the arguments. With none, the dialogue; otherwise the
// command line.

namespace vorndal {

/// Runs the tool for `argv` and returns the exit status (see run/exit_status.h). `path_variable`
/// is PATH as the program found it, or null.
int run_program(int argc, const char* const* argv, const char* path_variable);

}  // namespace vorndal
