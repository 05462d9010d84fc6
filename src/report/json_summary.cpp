/*
 * Turns the reported routine rows into JSON text as they arrive and later writes them inside one
 * summary object. The latest source-file line is remembered and named by the rows that follow it,
 * so calls must come in table order. Writing only puts the head and the closing brackets around
 * the finished rows.
 */
#include "report/json_summary.h"

#include <array>
#include <charconv>
#include <string>

#include "report/json_text.h"

namespace vorndal {

namespace {

constexpr std::size_t file_field_width = 21;    // positions 1..21 of a source-file line
constexpr std::size_t routine_field_first = 3;  // positions 3..16 of a routine row
constexpr std::size_t routine_field_width = 14;

constexpr std::array<std::string_view, 12> range_labels = {
    "1..5",   "6..10",  "11..15", "16..20", "21..25",  "26..30",
    "31..35", "36..40", "41..45", "46..50", "51..100", "101..",
};

// Text that is empty or all spaces gives an empty view, since the search then finds nothing.
std::string_view without_trailing_spaces(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

template <class Number>
void append_number(std::string& json, Number value) {
  // A 64-bit integer takes at most 20 characters, sign included. No terminator is written, so the
  // returned end bounds the append.
  char digits[24];
  json.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void JsonSummary::source_file(std::uint64_t, std::string_view text) {
  if (!keep_rows_) return;
  have_file_ = true;
  latest_file_ = without_trailing_spaces(text.substr(0, file_field_width));
}

void JsonSummary::routine_at_or_above(std::uint64_t line_number, std::string_view text,
                                      Integer complexity) {
  // Counted before the check, so the total is right even when no rows are kept.
  ++rows_;
  if (!keep_rows_) return;
  // The comma leads each row but the first, so nothing has to be trimmed at the end.
  rows_json_ += rows_json_.empty() ? "\n  {\"line\": " : ",\n  {\"line\": ";
  append_number(rows_json_, line_number);
  rows_json_ += ", \"file\": ";
  if (have_file_) {
    append_json_string(rows_json_, latest_file_);
  } else {
    rows_json_ += "null";
  }
  rows_json_ += ", \"routine\": ";
  // A routine row reaches position 19, past the routine field.
  append_json_string(rows_json_, without_trailing_spaces(
                                     text.substr(routine_field_first - 1, routine_field_width)));
  rows_json_ += ", \"complexity\": ";
  append_number(rows_json_, complexity);
  rows_json_ += '}';
}

void JsonSummary::write(Output& out, std::string_view table_name, Integer threshold,
                        SourceLanguage language, const ComplexityProfile& profile) const {
  std::string head = "{\"table\": ";
  append_json_string(head, table_name);
  head += ", \"threshold\": " + std::to_string(threshold);
  head += language == SourceLanguage::ada ? ", \"language\": \"Ada\"" : ", \"language\": \"C\"";
  head += ", \"routines\": " + std::to_string(profile.module_count);
  head += ", \"at_or_above\": " + std::to_string(rows_) + ",\n \"profile\": [";
  // Labels and counters are paired by index: "1..5" goes with counters[0], so both must keep the
  // same order.
  for (std::size_t range = 0; range < range_labels.size(); ++range) {
    if (range > 0) head += ", ";
    head += "{\"range\": \"" + std::string(range_labels[range]) +
            "\", \"count\": " + std::to_string(profile.counters[range]) + "}";
  }
  head += "],\n \"rows\": [";
  out.put(head);
  // With no rows this adds nothing and the array closes as [].
  out.put(rows_json_);
  out.put("]}\n");
}

}  // namespace vorndal
