#pragma once
// The dialogue front end: the banner, the four questions on the console, the dialogue's name
// rules, and its one failure message for every failure.

#include <string_view>

namespace vorndal {

/// Runs the dialogue on standard input and output and writes the report: banner, the four
/// questions (table file, report file, threshold, language), the report, closing both files.
/// Every failure ends the run with the one failure message. `path_variable` is the PATH the table
/// file is looked for along. Returns the exit status.
int run_dialogue(std::string_view path_variable);

}  // namespace vorndal
