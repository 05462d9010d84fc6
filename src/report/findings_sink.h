#pragma once
// The structured outputs' side of a run: each of them (the JSON summary, the HTML page, the
// Markdown summary, the warnings) is a findings sink, told the routine rows at or above the
// threshold one at a time as the scan finds them, the source files as they end, the baseline's
// gone rows after the scan, and the run's facts last. A sink keeps only what it needs, so that a
// run's memory does not grow with its table.

#include <cstdint>
#include <optional>
#include <string_view>

#include "report/comparison.h"
#include "report/routine_record.h"
#include "report/run_facts.h"
#include "text/integer_text.h"

namespace vorndal {

/// One routine row, at or above the threshold or below it, as the sinks are told it. It refers to
/// the scan's line and the run's latest source-file name, and is valid for the call only: a sink
/// that keeps a row keeps its `record()`.
class FoundRow {
 public:
  FoundRow(std::uint64_t line, std::string_view text, Integer complexity,
           const std::optional<SourceFileName>& source_file, const RowComparison* comparison)
      : line_(line),
        text_(text),
        complexity_(complexity),
        source_file_(source_file),
        comparison_(comparison) {}

  /// The table line it stands on.
  std::uint64_t line() const { return line_; }
  /// The row as read; its `line_width` bytes from the start are readable.
  std::string_view text() const { return text_; }
  Integer complexity() const { return complexity_; }
  /// The names of the latest source-file line before it; none when there is none.
  const std::optional<SourceFileName>& source_file() const { return source_file_; }
  /// Positions 3..16 without trailing spaces.
  std::string_view routine() const { return routine_name(text_); }
  /// The ten columns, read from the row on each call.
  RowColumns columns() const { return row_columns(text_); }
  /// What the comparison says of it: none without a baseline, nor for a row below the threshold
  /// but one that fell below it (better).
  const RowComparison* comparison() const { return comparison_; }
  /// The row's whole record, made on each call.
  RoutineRecord record() const { return routine_record(line_, text_, complexity_, source_file_); }

 private:
  std::uint64_t line_;
  std::string_view text_;
  Integer complexity_;
  const std::optional<SourceFileName>& source_file_;
  const RowComparison* comparison_;
};

/// What a structured output is told of a run, in this order: for each routine row in table order,
/// `row` when it is at or above the threshold, and `below` when it is below it, followed by
/// `fell_below` when it was at or above the threshold in the baseline; when the output asks for
/// files, `source_file` for each source-file line once the rows beneath it are told; after the
/// scan, `gone` for each of the baseline's rows that this run no longer has, in the baseline's
/// order; then `finish` once. With a baseline, a source file's rows are told together once the
/// next source-file line (or the end) is read, still in table order. An event may throw what
/// writing throws; after a throw the sink is told nothing more.
class FindingsSink {
 public:
  virtual ~FindingsSink() = default;

  virtual void row(const FoundRow& row) = 0;
  /// A routine row below the threshold (of any complexity, 0 or less too).
  virtual void below(const FoundRow& /*row*/) {}
  /// A routine row below the threshold that was at or above it in the baseline, told right after
  /// its `below`: `row.complexity()` is now, `row.comparison()` says better, with the baseline's
  /// complexity.
  virtual void fell_below(const FoundRow& /*row*/) {}
  virtual void source_file(const SourceFileRecord& /*file*/) {}
  virtual void gone(const GoneRow& /*row*/) {}
  /// Writes whatever is left of the output, so that its writer then holds the whole text (it is
  /// not flushed here).
  virtual void finish(const RunFacts& facts) = 0;
};

}  // namespace vorndal
