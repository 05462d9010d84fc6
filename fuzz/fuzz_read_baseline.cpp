// The baseline reader on any bytes: it either reads a baseline, which compared with its own rows
// is the same throughout, or refuses with a BadBaseline whose place lies in the text: for a text
// that is not JSON anywhere up to its end, for text after the document at a byte that is not
// white space and before which the text is one document, for a member name met twice at the
// name, for a field of the wrong shape at the first byte of a value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/baseline.h"
#include "report/routine_record.h"

namespace {

// The offset of line `line`, column `column` (both from 1) in `text`; aborts when there is none.
std::size_t offset_of(std::string_view text, std::uint64_t line, std::uint64_t column) {
  std::size_t start = 0;
  for (std::uint64_t l = 1; l < line; ++l) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) std::abort();
    ++start;
  }
  const std::size_t end = std::min(text.find('\n', start), text.size());
  if (column < 1 || start + column - 1 > end) std::abort();
  return start + column - 1;
}

bool begins_a_value(char c) {
  return std::string_view("{[\"tfn-0123456789").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vorndal::Baseline baseline;
  try {
    baseline = vorndal::read_baseline(text, "base.json");
  } catch (const vorndal::BadBaseline& failure) {
    if (failure.place().file != "base.json") std::abort();
    const bool not_json = failure.reason().starts_with("not JSON: ");
    if (failure.place().line == 0) {
      // Only a member missing from the top level has no place in the text.
      if (not_json || failure.reason().find("no \"") == std::string::npos) std::abort();
      return 0;
    }
    const std::size_t at = offset_of(text, failure.place().line, failure.column());
    if (failure.reason() == "text after the summary's end") {
      // At a byte after a document and white space: the text up to it holds no fault of its own.
      if (at >= text.size() || std::string_view(" \t\n\r").find(text[at]) != std::string::npos) {
        std::abort();
      }
      try {
        vorndal::read_baseline(text.substr(0, at), "base.json");
      } catch (const vorndal::BadBaseline& before) {
        if (before.reason().starts_with("not JSON: ") ||
            before.reason().starts_with("text after")) {
          std::abort();
        }
      }
      return 0;
    }
    if (failure.reason().starts_with("duplicate member ") &&
        (at >= text.size() || text[at] != '"')) {
      std::abort();  // at the name met again
    }
    if (!not_json && (at >= text.size() || !begins_a_value(text[at]))) std::abort();
    return 0;
  }
  std::vector<vorndal::RoutineRecord> rows;
  for (const vorndal::BaselineRowView row : baseline.rows) {
    if (row.complexity < baseline.threshold) continue;
    vorndal::RoutineRecord record;
    record.line = row.line;
    record.file = row.file;
    record.ext = row.ext;
    record.routine = row.routine;
    record.complexity = row.complexity;
    rows.push_back(record);
  }
  const vorndal::ComparisonResult comparison = vorndal::compare(rows, baseline.threshold, baseline);
  if (comparison.counts.same != rows.size() || !comparison.gone.empty()) std::abort();
  return 0;
}
