#include "report/routine_record.h"

#include <algorithm>
#include <charconv>

namespace vorndal {

namespace {

using table_layout::column_fields;
using table_layout::Field;

// Positions first..last of `text`, as far as `text` reaches.
std::string_view positions(std::string_view text, Field field) {
  if (field.first > text.size()) return {};
  return text.substr(field.first - 1, field.width());
}

// A field of the table without its trailing spaces: those are the blanks a name is padded with.
std::string_view trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string without_trailing_spaces(std::string_view text) {
  return std::string(trimmed(text));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

SourceFileName source_file_name(std::string_view text) {
  return {.file = without_trailing_spaces(positions(text, table_layout::file_name_field)),
          .ext = without_trailing_spaces(positions(text, table_layout::extension_field))};
}

void assign_source_file_name(std::string_view text, std::string& file, std::string& ext) {
  file.assign(trimmed(positions(text, table_layout::file_name_field)));
  ext.assign(trimmed(positions(text, table_layout::extension_field)));
}

std::optional<std::int64_t> column_number(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && is_blank(field[at])) ++at;
  const std::size_t sign = at;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
  const std::string_view digits = field.substr(at);
  if (digits.empty()) return std::nullopt;
  // Up to 18 digits are in range whatever they are, and are read here: a column field is at most
  // 8 positions wide, and the summary and the page read every column of every row.
  if (digits.size() <= 18) {
    std::int64_t value = 0;
    for (const char c : digits) {
      if (!is_decimal_digit(c)) return std::nullopt;
      value = 10 * value + (c - '0');
    }
    return field[sign] == '-' ? -value : value;
  }
  if (!std::all_of(digits.begin(), digits.end(), is_decimal_digit)) return std::nullopt;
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
  record.routine = std::string(routine_name(row));
  record.complexity = complexity;
  record.columns = row_columns(row);
  return record;
}

std::string_view routine_name(std::string_view row) {
  return trimmed(positions(row, table_layout::routine_name_field));
}

RowColumns row_columns(std::string_view row) {
  RowColumns columns{};
  for (std::size_t i = 0; i < column_count; ++i) {
    const Field field = column_fields[i];
    const std::string_view text = positions(row, field);
    // A field the row does not reach in full ends in the blanks past the row's end.
    if (text.size() == field.width()) columns[i] = column_number(text);
  }
  return columns;
}

}  // namespace vorndal
