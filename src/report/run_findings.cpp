#include "report/run_findings.h"

#include <algorithm>
#include <utility>

#include "filter/table_layout.h"

namespace vorndal {

void RunFindings::source_file(std::uint64_t line_number, std::string_view text) {
  if (sinks_.empty() && comparison_ == nullptr) return;
  have_latest_ = true;
  latest_line_.assign(text.substr(0, std::min(text.size(), table_layout::source_name_width)));
  latest_name_.reset();
  if (files_) {
    end_file();
    SourceFileName name = source_file_name(text);
    file_ = SourceFileRecord{
        .line = line_number, .file = std::move(name.file), .ext = std::move(name.ext)};
  }
}

void RunFindings::routine_at_or_above(std::uint64_t line_number, std::string_view text,
                                      Integer complexity) {
  ++at_or_above_;
  if (sinks_.empty() && comparison_ == nullptr) return;
  if (have_latest_ && !latest_name_) latest_name_ = source_file_name(latest_line_);
  if (file_) ++file_->at_or_above;
  std::optional<RowComparison> compared;
  if (comparison_ != nullptr) {
    std::optional<std::string_view> file;
    std::optional<std::string_view> ext;
    if (latest_name_) {
      file = latest_name_->file;
      ext = latest_name_->ext;
    }
    compared = comparison_->compare_row(file, ext, routine_name(text), complexity);
  }
  const FoundRow row(line_number, text, complexity, latest_name_, compared ? &*compared : nullptr);
  for (FindingsSink* const sink : sinks_) sink->row(row);
}

void RunFindings::end_file() {
  if (!file_) return;
  for (FindingsSink* const sink : sinks_) sink->source_file(*file_);
  file_.reset();
}

void RunFindings::tell_gone() {
  if (comparison_ == nullptr) return;
  comparison_->finish();
  comparison_->for_each_gone([&](const GoneRow& row) {
    for (FindingsSink* const sink : sinks_) sink->gone(row);
  });
}

}  // namespace vorndal
