#pragma once
// The comparison of this run's routine rows with a baseline's: each row is new, worse, the same or
// better, and the baseline's rows that found no match are gone. Streaming: the rows are told one
// at a time, matched through a table of the baseline's rows by their names, so that what it holds
// is bounded by the baseline, not by the run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/baseline.h"
#include "report/routine_record.h"
#include "text/integer_text.h"

namespace vorndal {

/// How a routine row compares with its match in the baseline.
enum class Change { new_routine, worse, same, better };

/// What the comparison says of one routine row.
struct RowComparison {
  Change change = Change::new_routine;
  std::optional<Integer> baseline_complexity{};  // none when new
  bool operator==(const RowComparison&) const = default;
};

/// A baseline row with no match in this run, with names of its own (see BaselineRow).
using GoneRow = BaselineRow;

/// How many rows the comparison put in each class.
struct ComparisonCounts {
  std::uint64_t new_routines = 0;
  std::uint64_t worse = 0;
  std::uint64_t same = 0;
  std::uint64_t better = 0;
  std::uint64_t gone = 0;
  bool operator==(const ComparisonCounts&) const = default;
};

/// Compares this run's routine rows at or above `threshold`, told one at a time in table order,
/// with `baseline` (which must outlive it). Only the baseline's rows at or above `threshold` take
/// part, so that the result is the one a baseline made with `threshold` itself would give.
/// Each row is matched by its file, extension, routine and ordinal: the number of rows before it
/// with the same three. A baseline row whose extension is none (a summary written before the
/// extension was recorded, or a row with no file) is matched afterwards, among the rows left
/// without a match, by file and routine and the ordinal among those left rows; so a baseline of
/// either version made from the same table finds every row. A matched row is worse, the same or
/// better by its complexity against the baseline's; an unmatched one is new. The baseline's rows
/// left without a match are gone. Lets in an interrupt (`check_interrupt`) every few thousand
/// rows, while it builds its table and while it is told rows.
class Comparison {
 public:
  /// Throws BaselineThresholdAbove when the baseline's threshold is above `threshold`, and
  /// std::bad_alloc when its table does not fit in memory.
  Comparison(const Baseline& baseline, Integer threshold);

  /// The change of the next routine row, named by the table's bytes (file and ext none for a row
  /// with no source-file line above it). Names compare as the summary writes them (bytes that are
  /// not UTF-8 read as Latin-1), since that is what the baseline holds.
  RowComparison compare_row(std::optional<std::string_view> file,
                            std::optional<std::string_view> ext, std::string_view routine,
                            Integer complexity);

  /// Counts so far; `gone` is set by `finish`.
  const ComparisonCounts& counts() const { return counts_; }

  /// After the last row: counts the baseline's rows left without a match.
  void finish();

  /// Calls `visit(const GoneRow&)` for each gone row (at or above the threshold, unmatched), in
  /// the baseline's order. After `finish`.
  template <class Visit>
  void for_each_gone(Visit&& visit) const {
    const BaselineRows& rows = baseline_->rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (taken_[i]) continue;
      const BaselineRowView row = rows[i];
      if (row.complexity < threshold_) continue;
      const GoneRow gone = row.copy();
      visit(gone);
    }
  }

  const Baseline& baseline() const { return *baseline_; }

 private:
  static constexpr std::uint32_t none = UINT32_MAX;
  // A row's names as the table keys them; `ext` is left out of the key of the rows matched on
  // file and routine alone.
  struct Names {
    std::optional<std::string_view> file;
    std::optional<std::string_view> ext;
    std::string_view routine;
  };
  // One key of a table: a row that has it, and its rows in order, chained through `next_`, from
  // the next one not yet matched (`cursor`) to the last (`last`).
  struct Slot {
    std::uint32_t key_row = none;
    std::uint32_t cursor = none;
    std::uint32_t last = none;
  };
  // An open-addressing table of slots, a power of two in size and at most half full.
  struct Table {
    bool keys_ext = false;
    std::vector<Slot> slots{};
  };

  void index_row(Table& table, std::uint32_t row, const Names& names);
  std::uint32_t take_match(Table& table, const Names& names);
  Slot& slot_of(Table& table, const Names& names);
  bool has_names(const Table& table, std::uint32_t row, const Names& names) const;
  static std::size_t hash(const Table& table, const Names& names);
  std::string_view as_summary_text(std::string_view bytes, std::string& scratch);

  const Baseline* baseline_;
  Integer threshold_;
  ComparisonCounts counts_{};
  Table with_ext_{.keys_ext = true};
  Table without_ext_{.keys_ext = false};
  std::vector<std::uint32_t> next_{};  // per baseline row: the next row of its key, or none
  std::vector<bool> taken_{};          // per baseline row: matched by a row of this run
  std::uint64_t told_ = 0;             // rows told so far
  std::string scratch_[3]{};           // names converted from Latin-1
};

/// What a comparison says of a whole run's rows and of the baseline's.
struct ComparisonResult {
  std::vector<RowComparison> rows{};  // one per row of this run, in its order
  std::vector<GoneRow> gone{};        // the baseline's rows with no match, in its order
  ComparisonCounts counts{};
};

/// Compares `rows`, this run's routine rows at or above `threshold` in table order, with
/// `baseline`, through a Comparison. Throws as its constructor does.
ComparisonResult compare(std::span<const RoutineRecord> rows, Integer threshold,
                         const Baseline& baseline);

}  // namespace vorndal
