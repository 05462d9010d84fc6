#pragma once
// The JSON summary, one receiver of the table scan: what a completed report holds, as one JSON
// object for scripts, gathered from what the scan tells.

#include <cstdint>
#include <string>
#include <string_view>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "report/text_report.h"
#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// Counts the routine rows at or above the threshold that the scan tells and, when asked to, keeps
/// each one, with the latest source-file line before it, for the summary.
class JsonSummary final : public ScanReceiver {
 public:
  /// `keep_rows` false only counts, for a run that needs the count alone.
  explicit JsonSummary(bool keep_rows) : keep_rows_(keep_rows) {}

  void source_file(std::uint64_t line_number, std::string_view text);
  void routine_at_or_above(std::uint64_t line_number, std::string_view text, Integer complexity);

  /// How many routine rows the report holds.
  std::uint64_t rows() const { return rows_; }

  /// Writes the summary object and a line end (LF) to `out`: "table" (`table_name` as given),
  /// "threshold", "language" ("C" or "Ada"), "routines" and "profile" (the twelve ranges) from
  /// `profile`, "at_or_above" and "rows". Each row gives its table line number, the file (positions
  /// 1..21 of the latest source-file line before it, or null) and the routine (positions 3..16),
  /// both without trailing spaces, and its complexity.
  void write(Output& out, std::string_view table_name, Integer threshold, SourceLanguage language,
             const ComplexityProfile& profile) const;

 private:
  bool keep_rows_;
  std::uint64_t rows_ = 0;
  bool have_file_ = false;
  std::string latest_file_;  // positions 1..21 of the latest source-file line, trimmed
  std::string rows_json_;    // the rows' objects so far, each on a line of its own
};

}  // namespace vorndal
