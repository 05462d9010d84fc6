#pragma once
// The comparison of this run's routines with a baseline's: each routine row is new, worse, the
// same or better, a routine that fell below the threshold is better, and the baseline's routines
// that found no match are gone. Streaming: the routines are told a source file at a time, matched
// through a table of the baseline's routines by their names, so that what it holds is bounded by
// the baseline and one source file, not by the run.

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

/// Whether a row of `change` is one a gate against a baseline counts: new or worse.
constexpr bool counts_against_baseline(Change change) {
  return change == Change::new_routine || change == Change::worse;
}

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
  std::uint64_t better = 0;  // the fell-below ones among them
  std::uint64_t gone = 0;
  std::uint64_t fell_below = 0;  // better ones now below the threshold, at or above it before
  bool operator==(const ComparisonCounts&) const = default;
};

/// One routine of a source file as the comparison is told it: its name, as the table's bytes, and
/// its complexity.
struct FileRoutine {
  std::string_view routine;
  Integer complexity = 0;
};

/// Compares this run's routines, told a source file at a time in table order, with `baseline`
/// (which must outlive it), at `threshold`.
///
/// What takes part: every routine of this run, those below `threshold` too; of the baseline, every
/// routine when it is of version 3 (which records them all), and otherwise its rows at or above
/// `threshold` only, so that the result is the one a baseline made with `threshold` itself would
/// give. A routine at or above `threshold` is new when unmatched, else worse, the same or better
/// by its complexity against its match's; one below it is better ("fell below") when its match was
/// at or above `threshold`, and is otherwise not reported. The baseline's routines at or above
/// `threshold` left without a match are gone: the table no longer has them.
///
/// Matching: by file, extension and routine name. Among one file's routines of one name and the
/// baseline's not yet matched of those names, pairs of equal complexity are matched first (the
/// k-th of a complexity with the k-th), then the rest in order, so that an overload inserted
/// among others is the one new routine. (Equal pairs are looked for among the next 1,024
/// baseline routines of that name beyond the file's count, which bounds the work of a table
/// that repeats one name without end.) A baseline row whose extension is none (a summary written
/// before the extension was recorded, or a row with no file) is matched afterwards, among the
/// routines left without a match, by file and routine in the same way; so a baseline of any
/// version made from the same table finds every row. Names of a version 3 baseline are the
/// table's bytes and compare as bytes; those of earlier versions are the text the summary wrote,
/// against which this run's names compare as the summary writes them (bytes that are not UTF-8
/// read as Latin-1). Lets in an interrupt (`check_interrupt`) every few thousand routines, while
/// it builds its table and while it is told routines.
class Comparison {
 public:
  /// Throws BaselineThresholdAbove when the baseline is of version 1 or 2 and its threshold is
  /// above `threshold`, and std::bad_alloc when its table does not fit in memory.
  Comparison(const Baseline& baseline, Integer threshold);

  /// Compares the routines of one source file (`file` and `ext` none for the routines with no
  /// source-file line above them), in table order, and sets `results` (one for each routine): for
  /// a routine at or above the threshold, its change; for one below it, a change (better) only
  /// when it fell below the threshold, and none otherwise.
  void compare_file(std::optional<std::string_view> file, std::optional<std::string_view> ext,
                    std::span<const FileRoutine> routines,
                    std::span<std::optional<RowComparison>> results);

  /// Counts so far; `gone` is set by `finish`.
  const ComparisonCounts& counts() const { return counts_; }

  /// After the last file: counts the baseline's rows left without a match.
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
  Integer threshold() const { return threshold_; }

 private:
  static constexpr std::uint32_t none = UINT32_MAX;
  // A routine's names as the table keys them; `ext` is left out of the key of the rows matched on
  // file and routine alone.
  struct Names {
    std::optional<std::string_view> file;
    std::optional<std::string_view> ext;
    std::string_view routine;
    std::size_t place_hash;  // of file and, where the table keys it, ext: one per source file
  };
  // One key of a table: a row that has it, and its rows not yet matched in order, chained
  // through `next_` from `cursor`; `last` is the last row chained while the table is built.
  struct Slot {
    std::uint32_t key_row = none;
    std::uint32_t cursor = none;
    std::uint32_t last = none;
  };
  // An open-addressing table of slots, a power of two in size and at most half full.
  struct Table {
    bool keys_ext = false;
    std::vector<Slot> slots{};
    std::size_t rows = 0;  // the baseline rows it holds
  };
  // A routine of the file being compared, waiting for its match in one table's key.
  struct Keyed {
    Slot* slot;
    std::uint32_t at;  // its index among the file's routines
  };

  bool takes_part(Integer complexity) const { return whole_baseline_ || complexity >= threshold_; }
  void index_row(Table& table, std::uint32_t row, const Names& names);
  void match_in(Table& table, std::optional<std::string_view> file,
                std::optional<std::string_view> ext, std::span<const FileRoutine> routines);
  void match_key(Slot& slot, std::span<const Keyed> keyed, std::span<const FileRoutine> routines);
  Slot& slot_of(Table& table, const Names& names);
  bool has_names(const Table& table, std::uint32_t row, const Names& names);
  static std::size_t place_hash(const Table& table, std::optional<std::string_view> file,
                                std::optional<std::string_view> ext);
  static std::size_t hash(const Names& names);
  std::string_view as_baseline_text(std::string_view bytes, std::string& scratch) const;

  const Baseline* baseline_;
  Integer threshold_;
  bool whole_baseline_;  // version 3: every routine takes part, names compare as bytes
  ComparisonCounts counts_{};
  Table with_ext_{.keys_ext = true};
  Table without_ext_{.keys_ext = false};
  std::vector<std::uint32_t> next_{};  // per baseline row: the next row of its key, or none
  std::vector<bool> taken_{};          // per baseline row: matched by a routine of this run
  std::uint64_t told_ = 0;             // routines told so far
  std::uint32_t known_place_ = none;   // a place whose names are those being looked up
  // Kept from one file to the next: each routine's match, names converted from Latin-1, the
  // routines waiting in a key and the baseline's candidates of one key.
  std::vector<std::uint32_t> matches_{};
  std::vector<std::string> converted_{};
  std::vector<std::string_view> names_{};
  std::string file_text_{};
  std::string ext_text_{};
  std::vector<Keyed> keyed_{};
  std::vector<std::uint32_t> candidates_{};
  std::vector<std::uint32_t> order_{};
  std::vector<std::uint32_t> by_complexity_{};
};

/// What a comparison says of a whole run's rows and of the baseline's.
struct ComparisonResult {
  std::vector<RowComparison> rows{};  // one per row of this run, in its order
  std::vector<GoneRow> gone{};        // the baseline's rows with no match, in its order
  ComparisonCounts counts{};
};

/// Compares `rows`, this run's routine rows at or above `threshold` in table order, with
/// `baseline`, through a Comparison, told the rows of each run of one file and extension as one
/// source file (rows below the threshold are not known here, so none falls below). Throws as its
/// constructor does.
ComparisonResult compare(std::span<const RoutineRecord> rows, Integer threshold,
                         const Baseline& baseline);

}  // namespace vorndal
