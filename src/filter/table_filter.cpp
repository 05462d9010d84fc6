#include "filter/table_filter.h"

#include <array>
#include <string_view>

#include "text/plain_lines.h"

namespace vorndal {

namespace {

constexpr std::size_t routine_row_width = 75;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The complexity field, positions 17..19 of a routine row (position 19 a digit). Its plain forms
// (blanks, an optional sign, digits) are read here, which buys a call per row; anything else goes
// to the full number rules.
[[gnu::always_inline]] inline Integer complexity_of(const LineView& line) {
  const char first = line.at(17);
  const char middle = line.at(18);
  const int last = line.at(19) - '0';
  if (is_digit(middle)) {
    const int tail = (middle - '0') * 10 + last;
    if (is_digit(first)) return static_cast<Integer>((first - '0') * 100 + tail);
    if (is_blank(first) || first == '+') return static_cast<Integer>(tail);
    if (first == '-') return static_cast<Integer>(-tail);
  } else if (is_blank(first)) {
    if (is_blank(middle) || middle == '+') return static_cast<Integer>(last);
    if (middle == '-') return static_cast<Integer>(-last);
  }
  return to_integer(line.at(17, 3));
}

// Handles one line that is not the stop line. Inlined into both ways of reading a line, which
// buys a call per line.
[[gnu::always_inline]] inline void filter_line(const LineView& line, Output& out_file,
                                               Integer threshold, ComplexityProfile& profile,
                                               const ScanPosition& position,
                                               ScanObserver* observer) {
  if (line.at(1) != ' ') {
    if (!line.holds(1, "FILE NAME")) {
      // Copied as 100 bytes, which a line's start always has after it (see the row below).
      out_file.put_short_line<line_width>(line.text());
      if (observer != nullptr) observer->source_line(position.line_number, line.text());
    }
    return;
  }
  // Position 19 must hold a digit: a shorter line is no routine row (and the tests below then read
  // the line's own characters).
  if (!line.reaches(19)) return;
  if (line.at(3) == ' ' || !is_digit(line.at(19)) || line.holds(1, "  global/file ")) return;
  const Integer complexity = complexity_of(line);
  if (complexity >= threshold) {
    // Exactly positions 1..75: cut after 75, blank-filled when shorter. The 100 bytes from a
    // line's start are readable wherever it lies: in the 100-character line buffer, or in the
    // read block, which the line source allocates with room after it.
    out_file.put_padded_line<routine_row_width>(line.text());
    if (observer != nullptr) {
      const std::string_view row = line.text().substr(0, routine_row_width);
      std::array<char, routine_row_width> written;
      written.fill(' ');
      row.copy(written.data(), row.size());
      observer->routine_row(position.line_number, std::string_view(written.data(), written.size()),
                            complexity);
    }
  }
  count_routine(profile, complexity);
}

}  // namespace

void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile, ScanPosition& position, ScanObserver* observer,
                  LineReading reading) {
  // Plain lines are taken in place, in runs; every other line, and the end test wherever the
  // block does not show its answer, goes through the exact reader.
  const bool in_place = reading == LineReading::in_place;
  PlainLines plain(in_file);
  // The stop test and the line's handling, inlined into the run of plain lines as well.
  const auto handle = [&](std::string_view text) __attribute__((always_inline)) {
    const LineView line(text);
    if (line.holds(1, "  TOTALS")) return false;
    filter_line(line, out_file, threshold, profile, position, observer);
    return true;
  };
  const auto next_line = [&] { ++position.line_number; };
  for (;;) {
    std::size_t last;
    PlainLines::RunEnd run = PlainLines::RunEnd::not_plain;
    if (in_place) {
      plain.resume();
      run = plain.take_lines(handle, next_line);
    }
    if (run == PlainLines::RunEnd::stopped) return;
    if (run == PlainLines::RunEnd::not_plain) {
      line_buffer = blank_line;
      last = read_line(in_file, line_buffer);
      if (!handle(line_buffer.text())) return;
    } else {
      last = 0;  // a plain line took its line end
    }
    if (end_of_input(in_file)) return;
    // A read that placed fewer than 100 characters took its line end; a full one left it.
    if (last < line_width) next_line();
  }
}

void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile) {
  ScanPosition position;
  filter_table(in_file, out_file, line_buffer, threshold, profile, position);
}

}  // namespace vorndal
