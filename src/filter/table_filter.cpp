#include "filter/table_filter.h"

#include <string_view>

namespace vorndal {

namespace {

constexpr std::size_t routine_row_width = 75;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Handles one line that is not the stop line.
void filter_line(const LineBuffer& line, Output& out_file, Integer threshold,
                 ComplexityProfile& profile) {
  if (line.chars[0] != ' ') {
    if (line.at(1, 9) != "FILE NAME") out_file.line(line.text());
    return;
  }
  if (line.chars[2] == ' ' || line.at(1, 14) == "  global/file " || !is_digit(line.chars[18])) {
    return;
  }
  const Integer complexity = to_integer(line.at(17, 3));
  if (complexity >= threshold) out_file.line(line.at(1, routine_row_width));
  count_routine(profile, complexity);
}

}  // namespace

void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile) {
  for (;;) {
    line_buffer = blank_line;
    read_line(in_file, line_buffer);
    if (line_buffer.at(1, 8) == "  TOTALS") return;
    filter_line(line_buffer, out_file, threshold, profile);
    if (end_of_input(in_file)) return;
  }
}

}  // namespace vorndal
