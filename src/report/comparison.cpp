#include "report/comparison.h"

#include <utility>

#include "report/summary_document.h"

namespace vorndal {

namespace {

std::optional<std::string> summary_text_of(std::optional<std::string_view> bytes) {
  if (!bytes) return std::nullopt;
  return summary_text(*bytes);
}

}  // namespace

Comparison::Comparison(const Baseline& baseline, Integer threshold)
    : baseline_(baseline), threshold_(threshold), taken_(baseline.rows.size(), false) {
  check_baseline_threshold(baseline, threshold);
  for (std::size_t i = 0; i < baseline.rows.size(); ++i) {
    const BaselineRow& row = baseline.rows[i];
    if (row.complexity < threshold) continue;
    auto& keyed = row.ext ? with_ext_ : without_ext_;
    keyed[Key{.file = row.file, .ext = row.ext, .routine = row.routine}].baseline.push_back(i);
  }
}

RowComparison Comparison::compare_row(std::optional<std::string_view> file,
                                      std::optional<std::string_view> ext, std::string_view routine,
                                      Integer complexity) {
  Key key{
      .file = summary_text_of(file), .ext = summary_text_of(ext), .routine = summary_text(routine)};
  std::optional<std::size_t> match;
  if (const auto found = with_ext_.find(key); found != with_ext_.end()) {
    Rows& rows = found->second;
    if (rows.seen < rows.baseline.size()) match = rows.baseline[rows.seen];
    ++rows.seen;
  }
  if (!match) {
    key.ext.reset();
    if (const auto found = without_ext_.find(key); found != without_ext_.end()) {
      Rows& rows = found->second;
      if (rows.seen < rows.baseline.size()) match = rows.baseline[rows.seen];
      ++rows.seen;
    }
  }
  RowComparison result;
  if (!match) {
    ++counts_.new_routines;
    return result;
  }
  taken_[*match] = true;
  const Integer before = baseline_.rows[*match].complexity;
  result.baseline_complexity = before;
  if (complexity > before) {
    result.change = Change::worse;
    ++counts_.worse;
  } else if (complexity == before) {
    result.change = Change::same;
    ++counts_.same;
  } else {
    result.change = Change::better;
    ++counts_.better;
  }
  return result;
}

void Comparison::finish() {
  counts_.gone = 0;
  for_each_gone([&](const GoneRow&) { ++counts_.gone; });
}

}  // namespace vorndal
