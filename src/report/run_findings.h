#pragma once
// The run's findings, one receiver of the table scan: it counts the routine rows at or above the
// threshold and tells each routine row, with the source file it stands under and what the
// comparison with a baseline says of it, to the structured outputs (the findings sinks), and each
// source file once its rows are told. Without a baseline it tells each row as the scan finds it;
// with one it holds a source file's rows until the file ends, so that the comparison matches them
// as a whole. It keeps nothing that grows with the table beyond one source file's rows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/table_filter.h"
#include "report/comparison.h"
#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "text/integer_text.h"

namespace vorndal {

/// Counts the routine rows at or above the threshold and tells every routine row to `sinks`.
class RunFindings final : public ScanReceiver {
 public:
  /// What the sinks are told beside the rows at or above the threshold.
  struct Told {
    bool files = false;  // every source file
    bool below = false;  // the rows below the threshold, which a comparison is told in any case
  };

  /// Tells `sinks` (which must outlive it) every routine row at or above the threshold and what
  /// `told` asks for; compares each row with `comparison` when one is given. With no sinks and no
  /// comparison it only counts.
  RunFindings(std::span<FindingsSink* const> sinks, Told told, Comparison* comparison)
      : sinks_(sinks), files_(told.files), below_(told.below), comparison_(comparison) {}

  void source_file(std::uint64_t line_number, std::string_view text);
  void routine_at_or_above(std::uint64_t line_number, std::string_view text, Integer complexity);
  void routine_below(std::uint64_t line_number, std::string_view text, Integer complexity) {
    // A run whose outputs want no row below the threshold pays nothing for them.
    if (!(below_ && !sinks_.empty()) && comparison_ == nullptr) return;
    routine(line_number, text, complexity, false);
  }
  void routine_counted(std::uint64_t /*line_number*/, std::string_view /*text*/,
                       Integer complexity) {
    if (!in_file_) return;
    ++file_.routines;
    if (!file_.highest || complexity > *file_.highest) file_.highest = complexity;
  }
  template <class Profile>
  void table_end(const Profile& /*profile*/) {
    tell_held();
    end_file();
  }

  /// How many routine rows the report holds.
  std::uint64_t at_or_above() const { return at_or_above_; }

  /// After the scan: finishes the comparison and tells the sinks the baseline's gone rows.
  void tell_gone();

 private:
  // A routine row held until its source file ends: its line, its text (`line_width` bytes of
  // `held_text_` from `text_at`, of which `text_size` are the row's), its complexity and whether
  // that is at or above the threshold.
  struct HeldRow {
    std::uint64_t line;
    std::size_t text_at;
    std::size_t text_size;
    Integer complexity;
    bool at_or_above;
  };

  void routine(std::uint64_t line_number, std::string_view text, Integer complexity,
               bool at_or_above);
  void tell(std::uint64_t line_number, std::string_view text, Integer complexity, bool at_or_above,
            const RowComparison* comparison);
  void tell_held();
  void end_file();
  void name_latest() {
    if (have_latest_ && !latest_name_) latest_name_ = source_file_name(latest_line_);
  }

  std::span<FindingsSink* const> sinks_;
  bool files_;
  bool below_;
  Comparison* comparison_;
  std::uint64_t at_or_above_ = 0;
  // The latest source-file line's first positions (its storage kept from line to line), named
  // only when a row needs its names, so that a table of many files and few rows pays little for
  // them.
  bool have_latest_ = false;
  std::string latest_line_;
  std::optional<SourceFileName> latest_name_;
  // The source file being read, when files are told.
  bool in_file_ = false;
  SourceFileRecord file_;
  // With a comparison: the rows of the source file being read, kept from one file to the next.
  std::vector<HeldRow> held_{};
  std::string held_text_{};
  std::vector<FileRoutine> held_routines_{};
  std::vector<std::optional<RowComparison>> held_results_{};
};

}  // namespace vorndal
