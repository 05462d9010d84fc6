#include "report/routine_record.h"

#include <algorithm>
#include <charconv>

namespace vorndal {

namespace {

// Positions of the name parts, counted from 1 as in the table.
constexpr std::size_t file_first = 1;
constexpr std::size_t file_last = 21;
constexpr std::size_t ext_first = 22;
constexpr std::size_t ext_last = 24;
constexpr std::size_t routine_first = 3;
constexpr std::size_t routine_last = 16;

struct Field {
  std::size_t first;
  std::size_t last;
};
constexpr std::array<Field, column_count> column_fields = {{
    {17, 19},
    {20, 24},
    {25, 32},
    {33, 37},
    {38, 44},
    {45, 51},
    {52, 58},
    {59, 66},
    {67, 69},
    {70, 73},
}};

// Positions first..last of `text`, as far as `text` reaches.
std::string_view positions(std::string_view text, std::size_t first, std::size_t last) {
  if (first > text.size()) return {};
  return text.substr(first - 1, last - first + 1);
}

// A field of the table without its trailing spaces: those are the blanks a name is padded with.
std::string without_trailing_spaces(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

SourceFileName source_file_name(std::string_view text) {
  return {.file = without_trailing_spaces(positions(text, file_first, file_last)),
          .ext = without_trailing_spaces(positions(text, ext_first, ext_last))};
}

std::optional<std::int64_t> column_number(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && is_blank(field[at])) ++at;
  const std::size_t sign = at;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
  const std::string_view digits = field.substr(at);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_decimal_digit)) {
    return std::nullopt;
  }
  // from_chars reads a '-' itself, and only then is the most negative value in range.
  const char* const first = field[sign] == '-' ? field.data() + sign : digits.data();
  std::int64_t value = 0;
  if (std::from_chars(first, field.data() + field.size(), value).ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

RoutineRecord routine_record(std::uint64_t line, std::string_view row, Integer complexity,
                             const std::optional<SourceFileName>& latest) {
  RoutineRecord record;
  record.line = line;
  if (latest) {
    record.file = latest->file;
    record.ext = latest->ext;
  }
  record.routine = without_trailing_spaces(positions(row, routine_first, routine_last));
  record.complexity = complexity;
  for (std::size_t i = 0; i < column_count; ++i) {
    const Field field = column_fields[i];
    const std::string_view text = positions(row, field.first, field.last);
    // A field the row does not reach in full ends in the blanks past the row's end.
    if (text.size() == field.last - field.first + 1) record.columns[i] = column_number(text);
  }
  return record;
}

}  // namespace vorndal
