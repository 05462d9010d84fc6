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
                 ComplexityProfile& profile, std::uint64_t line_number, ScanObserver* observer) {
  if (line.at(1) != ' ') {
    if (line.at(1, 9) != "FILE NAME") {
      out_file.line(line.text());
      if (observer != nullptr) observer->source_line(line_number, line.text());
    }
    return;
  }
  if (line.at(3) == ' ' || line.at(1, 14) == "  global/file " || !is_digit(line.at(19))) return;
  const Integer complexity = to_integer(line.at(17, 3));
  if (complexity >= threshold) {
    out_file.line(line.at(1, routine_row_width));
    if (observer != nullptr) {
      observer->routine_row(line_number, line.at(1, routine_row_width), complexity);
    }
  }
  count_routine(profile, complexity);
}

}  // namespace

void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile, ScanPosition& position, ScanObserver* observer) {
  for (;;) {
    line_buffer = blank_line;
    const std::size_t last = read_line(in_file, line_buffer);
    if (line_buffer.at(1, 8) == "  TOTALS") return;
    filter_line(line_buffer, out_file, threshold, profile, position.line_number, observer);
    if (end_of_input(in_file)) return;
    // A read that placed fewer than 100 characters took its line end; a full one left it.
    if (last < line_width) ++position.line_number;
  }
}

void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile) {
  ScanPosition position;
  filter_table(in_file, out_file, line_buffer, threshold, profile, position);
}

}  // namespace vorndal
