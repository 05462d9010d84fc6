#pragma once
// The run's findings, one receiver of the table scan: what the scan tells, gathered for the
// outputs and verdicts that need more than the text report (the JSON summary, the HTML page, the
// comparison with a baseline, the threshold gate and its warnings): the routine rows at or above
// the threshold, each with the source file it stands under, and the source files with their
// figures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/table_filter.h"
#include "report/routine_record.h"
#include "text/integer_text.h"

namespace vorndal {

/// Counts the routine rows at or above the threshold that the scan tells and, as asked, keeps
/// each one's record and each source file's.
class RunFindings final : public ScanReceiver {
 public:
  /// What is kept: the count alone (for a gate that needs no more), the rows' records too (for
  /// the summary, the warnings and a comparison), or the source files' records as well (for the
  /// page).
  enum class Keep { count, rows, rows_and_files };

  explicit RunFindings(Keep keep) : keep_(keep) {}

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
  /// Each source-file line's record, in table order, when files are kept: the rows beneath it are
  /// those up to the next source-file line.
  std::span<const SourceFileRecord> files() const { return files_; }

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
