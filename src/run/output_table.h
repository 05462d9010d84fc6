#pragma once
// The table of outputs: every output a run can write, each named once with what the command line
// and the run need of it. A new output is one row here and one file in src/report; the options,
// their help, which findings the run gathers, the standard-output conflicts, opening, finishing and
// putting in place all follow from the rows.

#include <memory>
#include <span>
#include <string_view>

#include "report/findings_sink.h"
#include "text/failure.h"
#include "text/output.h"

namespace vorndal {

/// One output of a run.
struct OutputKind {
  /// How diagnostics name it: "report", "summary", "page".
  std::string_view role;
  /// Its long option, taking the file's name: "json" for --json=FILE.
  std::string_view option;
  /// Its short option, or 0 for none.
  char short_option = 0;
  /// What --help says of it after the option: whole lines of at most 54 columns, LF-separated,
  /// the last without a line end.
  std::string_view help;
  /// Its findings sink is told the source files as well as the rows.
  bool needs_files = false;
  /// Its findings sink is told the rows below the threshold too.
  bool needs_below = false;
  /// Makes its findings sink, writing to `out`, its failures placed at `place` (the output's role
  /// and name); none for the text report, which the scan writes itself.
  std::unique_ptr<FindingsSink> (*make_sink)(Output& out, const Place& place) = nullptr;
};

/// Every output, in the order they are written and put in place: the report first.
std::span<const OutputKind> output_kinds();

}  // namespace vorndal
