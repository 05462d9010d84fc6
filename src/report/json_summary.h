#pragma once
// The JSON summary, one receiver of the table scan: the run's findings gathered from what the scan
// tells (the routine rows at or above the threshold, each with the source file it stands under, and
// the source files with their figures), for the summary, the comparison with a baseline, the
// threshold gate and its warnings.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "report/routine_record.h"
#include "report/summary_document.h"
#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// Counts the routine rows at or above the threshold that the scan tells and, as asked, keeps
/// each one's record and each source file's.
class JsonSummary final : public ScanReceiver {
 public:
  /// What is kept: the count alone (for a gate that needs no more), the rows' records too, or the
  /// source files' records as well.
  enum class Keep { count, rows, rows_and_files };

  explicit JsonSummary(Keep keep) : keep_(keep) {}

  void source_file(std::uint64_t line_number, std::string_view text);
  void routine_at_or_above(std::uint64_t line_number, std::string_view text, Integer complexity);
  void routine_counted(std::uint64_t /*line_number*/, std::string_view /*text*/,
                       Integer complexity) {
    if (keep_ != Keep::rows_and_files || files_.empty()) return;
    SourceFileRecord& file = files_.back();
    ++file.routines;
    if (!file.highest || complexity > *file.highest) file.highest = complexity;
  }

  /// How many routine rows the report holds.
  std::uint64_t at_or_above() const { return at_or_above_; }
  /// The record of each, in table order, when rows are kept: the row as `routine_record` reads
  /// it, under the latest source-file line before it.
  std::span<const RoutineRecord> rows() const { return rows_; }
  /// Each source-file line's record, in table order, when files are kept.
  std::span<const SourceFileRecord> files() const { return files_; }

  /// Writes the summary of the run (`summary_document`) to `out`: `facts` tells the tool's
  /// version, the table, the threshold, the language and the comparison, if any; the routine
  /// count, the ranges, the count at or above the threshold and the rows are those of `profile`
  /// and of these findings, which must have kept the rows. Throws what `out` throws.
  void write(Output& out, SummaryFacts facts, const WideComplexityProfile& profile) const;

 private:
  Keep keep_;
  std::uint64_t at_or_above_ = 0;
  std::vector<RoutineRecord> rows_;
  std::vector<SourceFileRecord> files_;
  // The latest source-file line's first positions (its storage kept from line to line), named
  // only when a row needs its names, so that a table of many files and few rows pays little for
  // them.
  bool have_latest_ = false;
  std::string latest_line_;
  std::optional<SourceFileName> latest_name_;
};

}  // namespace vorndal
