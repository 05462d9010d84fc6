/*
 * Passes the scan's routine rows to the sinks, at once without a comparison, or else through a
 * buffer of one source file's rows that is compared as a whole and then told in table order. A new
 * source-file line or the table's end empties that buffer before the file's own record goes out.
 * Both paths meet in `tell`.
 */
#include "report/run_findings.h"

#include <algorithm>
#include <utility>

#include "filter/table_layout.h"
#include "text/line_source.h"

namespace vorndal {

void RunFindings::source_file(std::uint64_t line_number, std::string_view text) {
  if (sinks_.empty() && comparison_ == nullptr) return;
  // The held rows stand under the previous file, so they are told while `latest_line_` and
  // `latest_name_` still describe it.
  tell_held();
  have_latest_ = true;
  latest_line_.assign(text.substr(0, std::min(text.size(), table_layout::source_name_width)));
  latest_name_.reset();
  if (files_) {
    end_file();
    // The record's storage is kept from file to file: a table of many files pays for no
    // allocation per file.
    file_.line = line_number;
    assign_source_file_name(text, file_.file, file_.ext);
    file_.routines = 0;
    file_.at_or_above = 0;
    file_.highest.reset();
    in_file_ = true;
  }
}

void RunFindings::routine_at_or_above(std::uint64_t line_number, std::string_view text,
                                      Integer complexity) {
  // Counted before the early return, so the total is right even with no sinks and no comparison.
  ++at_or_above_;
  if (sinks_.empty() && comparison_ == nullptr) return;
  if (in_file_) ++file_.at_or_above;
  routine(line_number, text, complexity, true);
}

void RunFindings::routine(std::uint64_t line_number, std::string_view text, Integer complexity,
                          bool at_or_above) {
  if (comparison_ == nullptr) {
    tell(line_number, text, complexity, at_or_above, nullptr);
    return;
  }
  // The row's text with the `line_width` bytes readable after its start that a sink may read.
  const std::size_t at = held_text_.size();
  held_text_.append(text.data(), line_width);
  // Keeps an offset because a later append may move the string's storage. Each row takes
  // `line_width` bytes, so the second starts at `line_width` even when the first is shorter.
  held_.push_back({.line = line_number,
                   .text_at = at,
                   .text_size = text.size(),
                   .complexity = complexity,
                   .at_or_above = at_or_above});
}

void RunFindings::tell(std::uint64_t line_number, std::string_view text, Integer complexity,
                       bool at_or_above, const RowComparison* comparison) {
  name_latest();
  const FoundRow row(line_number, text, complexity, latest_name_, comparison);
  if (at_or_above) {
    for (FindingsSink* const sink : sinks_) sink->row(row);
    return;
  }
  for (FindingsSink* const sink : sinks_) sink->below(row);
  // Without a comparison result a row below the threshold is told through `below` alone.
  if (comparison == nullptr) return;
  for (FindingsSink* const sink : sinks_) sink->fell_below(row);
}

void RunFindings::tell_held() {
  if (held_.empty()) return;
  name_latest();
  held_routines_.clear();
  for (const HeldRow& row : held_) {
    const std::string_view text(held_text_.data() + row.text_at, row.text_size);
    held_routines_.push_back({.routine = routine_name(text), .complexity = row.complexity});
  }
  held_results_.resize(held_.size());
  std::optional<std::string_view> file;
  std::optional<std::string_view> ext;
  if (latest_name_) {
    file = latest_name_->file;
    ext = latest_name_->ext;
  }
  comparison_->compare_file(file, ext, held_routines_, held_results_);
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const HeldRow& row = held_[i];
    const std::optional<RowComparison>& result = held_results_[i];
    tell(row.line, std::string_view(held_text_.data() + row.text_at, row.text_size), row.complexity,
         row.at_or_above, result ? &*result : nullptr);
  }
  // Cleared only after the last `tell`, since the rows' text and the names in `held_routines_` are
  // read from `held_text_`.
  held_.clear();
  held_text_.clear();
}

void RunFindings::end_file() {
  if (!in_file_) return;
  for (FindingsSink* const sink : sinks_) sink->source_file(file_);
  in_file_ = false;
}

void RunFindings::tell_gone() {
  if (comparison_ == nullptr) return;
  // Call this after `table_end`, which hands over the last file's held rows; until then the
  // comparison has not seen them.
  comparison_->finish();
  comparison_->for_each_gone([&](const GoneRow& row) {
    for (FindingsSink* const sink : sinks_) sink->gone(row);
  });
}

}  // namespace vorndal
