#pragma once
// The command line's options: one table from which the arguments are read and `--help` is
// written. The outputs' options are the rows of the table of outputs (src/run/output_table.h), so
// that a new output needs no change here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/source_language.h"
#include "text/integer_text.h"

namespace vorndal {

/// What the arguments ask for.
struct CommandLine {
  enum class Action { report, help, version } action = Action::report;
  std::string table;  // as given; "-" for standard input
  /// The file named for each output of `output_kinds()`, in its order; none for an output not
  /// asked for. The report's is "-" (standard output) unless another is given.
  std::vector<std::optional<std::string>> outputs;
  std::string threshold_text = "20";
  Integer threshold = 20;
  SourceLanguage language = SourceLanguage::c;
  bool fail_at_threshold = false;
  bool warnings = false;
  std::optional<std::string> baseline;

  /// The file named for the output of `role`, or none.
  const std::optional<std::string>& output(std::string_view role) const;
};

/// Reads the arguments with getopt_long, which takes options after the operand too; `--` ends the
/// options. Help and version end the reading at once. Throws UsageError, and BadOptionValue for a
/// threshold that is not wholly a number of 0 or more (naming the option as it was written).
void parse_command_line(int argc, const char* const* argv, CommandLine& command);

/// The text of --help, its option lines made from the option table.
std::string help_text();

}  // namespace vorndal
