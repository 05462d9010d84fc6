#pragma once
// The comparison with a baseline, made as the scan goes: each routine row at or above the
// threshold is told apart as new, worse, the same or better than its match among the baseline's
// rows, and the baseline's rows left without a match are gone.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/baseline.h"
#include "report/routine_record.h"
#include "text/integer_text.h"

namespace vorndal {

/// Compares this run's routine rows at or above `threshold`, told one at a time in table order,
/// with `baseline` (which must outlive it). Only the baseline's rows at or above `threshold` take
/// part, so that the result is the one a baseline made with `threshold` itself would give.
class Comparison {
 public:
  /// Throws BaselineThresholdAbove when the baseline's threshold is above `threshold`.
  Comparison(const Baseline& baseline, Integer threshold);

  /// The change of the next routine row, named by the table's bytes (file and ext none for a row
  /// with no source-file line above it): matched first on file, extension, routine and ordinal,
  /// then, among the rows left, with the baseline's rows that record no extension, by file, routine
  /// and the ordinal among those left rows. Names compare as the summary writes them.
  RowComparison compare_row(std::optional<std::string_view> file,
                            std::optional<std::string_view> ext, std::string_view routine,
                            Integer complexity);
  /// The counts so far; `gone` is set by `finish`.
  const ComparisonCounts& counts() const { return counts_; }
  /// After the last row: counts the baseline's rows left without a match.
  void finish();
  /// Calls `visit(const GoneRow&)` for each gone row, in the baseline's order. After `finish`.
  template <class Visit>
  void for_each_gone(Visit&& visit) const {
    for (std::size_t i = 0; i < baseline_.rows.size(); ++i) {
      if (!taken_[i] && baseline_.rows[i].complexity >= threshold_) visit(baseline_.rows[i]);
    }
  }
  const Baseline& baseline() const { return baseline_; }

 private:
  struct Key {
    std::optional<std::string> file;
    std::optional<std::string> ext;
    std::string routine;
    auto operator<=>(const Key&) const = default;
  };
  struct Rows {
    std::vector<std::size_t> baseline;  // the baseline's rows of the key, in its order
    std::size_t seen = 0;               // this run's rows of the key so far
  };

  const Baseline& baseline_;
  Integer threshold_;
  std::map<Key, Rows> with_ext_;
  std::map<Key, Rows> without_ext_;
  std::vector<bool> taken_;
  ComparisonCounts counts_;
};

}  // namespace vorndal
