#pragma once
// The run's findings, one receiver of the table scan: it counts the routine rows at or above the
// threshold and tells each one, with the source file it stands under and what the comparison with a
// baseline says of it, to the structured outputs (the findings sinks) as the scan finds it, and
// each source file once its rows are told. It keeps nothing that grows with the table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "filter/table_filter.h"
#include "report/comparison.h"
#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "text/integer_text.h"

namespace vorndal {

/// Counts the routine rows at or above the threshold and tells them to `sinks`.
class RunFindings final : public ScanReceiver {
 public:
  /// Tells `sinks` (which must outlive it) every routine row at or above the threshold and, when
  /// `files`, every source file; compares each row with `comparison` when one is given. With no
  /// sinks and no comparison it only counts.
  RunFindings(std::span<FindingsSink* const> sinks, bool files, Comparison* comparison)
      : sinks_(sinks), files_(files), comparison_(comparison) {}

  void source_file(std::uint64_t line_number, std::string_view text);
  void routine_at_or_above(std::uint64_t line_number, std::string_view text, Integer complexity);
  void routine_counted(std::uint64_t /*line_number*/, std::string_view /*text*/,
                       Integer complexity) {
    if (!file_) return;
    ++file_->routines;
    if (!file_->highest || complexity > *file_->highest) file_->highest = complexity;
  }
  template <class Profile>
  void table_end(const Profile& /*profile*/) {
    end_file();
  }

  /// How many routine rows the report holds.
  std::uint64_t at_or_above() const { return at_or_above_; }

  /// After the scan: finishes the comparison and tells the sinks the baseline's gone rows.
  void tell_gone();

 private:
  void end_file();

  std::span<FindingsSink* const> sinks_;
  bool files_;
  Comparison* comparison_;
  std::uint64_t at_or_above_ = 0;
  // The latest source-file line's first positions (its storage kept from line to line), named
  // only when a row needs its names, so that a table of many files and few rows pays little for
  // them.
  bool have_latest_ = false;
  std::string latest_line_;
  std::optional<SourceFileName> latest_name_;
  std::optional<SourceFileRecord> file_;  // the source file being read, when files are told
};

}  // namespace vorndal
