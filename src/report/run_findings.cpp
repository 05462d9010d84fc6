#include "report/run_findings.h"

#include <algorithm>
#include <utility>

namespace vorndal {

namespace {

// The positions of a source-file line that name it: the file (1..21) and its extension (22..24).
constexpr std::size_t name_positions = 24;

}  // namespace

void RunFindings::source_file(std::uint64_t line_number, std::string_view text) {
  if (keep_ == Keep::count) return;
  have_latest_ = true;
  latest_line_.assign(text.substr(0, std::min(text.size(), name_positions)));
  latest_name_.reset();
  if (keep_ == Keep::rows_and_files) {
    SourceFileName name = source_file_name(text);
    files_.push_back(
        {.line = line_number, .file = std::move(name.file), .ext = std::move(name.ext)});
  }
}

void RunFindings::routine_at_or_above(std::uint64_t line_number, std::string_view text,
                                      Integer complexity) {
  ++at_or_above_;
  if (keep_ == Keep::count) return;
  if (have_latest_ && !latest_name_) latest_name_ = source_file_name(latest_line_);
  rows_.push_back(routine_record(line_number, text, complexity, latest_name_));
  if (keep_ == Keep::rows_and_files && !files_.empty()) ++files_.back().at_or_above;
}

}  // namespace vorndal
