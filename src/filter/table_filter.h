#pragma once
// The table scan: walks the VORNDAL table once, classifies each line by fixed positions, counts
// every routine row into the profile and tells a receiver what it finds. It writes nothing itself:
// the outputs of a run (the text report, a summary) are receivers.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "filter/profile.h"
#include "filter/table_layout.h"
#include "text/integer_text.h"
#include "text/line_source.h"

namespace vorndal {

/// What the scan tells, in the table's order, each event ignored here. A receiver derives from it
/// and defines, with the same signature, the events it needs; the scan calls them on the
/// receiver's own type, so an event a receiver leaves alone costs nothing.
///
/// `line_number` is the table line the event concerns (1 plus the line ends before it; the pieces
/// of a line longer than 100 characters share it). `text` is the line (or piece) as read, at most
/// 100 characters, valid for the call only; the `line_width` bytes from its start are readable
/// whatever its size, so that a receiver may copy a fixed number of them.
struct ScanReceiver {
  /// Before the first line is read.
  void table_start() {}
  /// A column heading line: "FILE NAME" at positions 1..9.
  void heading_line(std::uint64_t /*line_number*/) {}
  /// A source-file line: any first character but a space, and not the column heading.
  void source_file(std::uint64_t /*line_number*/, std::string_view /*text*/) {}
  /// A routine row whose complexity is at or above the threshold, told before it is counted. Its
  /// text reaches position 19.
  void routine_at_or_above(std::uint64_t /*line_number*/, std::string_view /*text*/,
                           Integer /*complexity*/) {}
  /// A routine row whose complexity is below the threshold, whatever it is (0 or less too, which
  /// the profile does not count), told before it is counted. Its text reaches position 19. With
  /// `routine_at_or_above`, every routine row of the table is told once.
  void routine_below(std::uint64_t /*line_number*/, std::string_view /*text*/,
                     Integer /*complexity*/) {}
  /// A routine row the profile has just counted (complexity 1 or more), whatever the threshold.
  void routine_counted(std::uint64_t /*line_number*/, std::string_view /*text*/,
                       Integer /*complexity*/) {}
  /// The stop line "  TOTALS", where the scan ends; told before `table_end`, and not when the
  /// scan ends at the end of the table.
  void stop_line(std::uint64_t /*line_number*/) {}
  /// The stop line or the end of the table was reached; `profile` (a `BasicComplexityProfile` of
  /// the scan's counters) is complete. Not told when the scan fails.
  template <class Profile>
  void table_end(const Profile& /*profile*/) {}
};

/// Tells each of several receivers every event, in the order given.
template <class... Each>
class ScanReceivers : public ScanReceiver {
 public:
  explicit ScanReceivers(Each&... each) : each_(each...) {}

  void table_start() {
    std::apply([](auto&... r) { (r.table_start(), ...); }, each_);
  }
  void heading_line(std::uint64_t line_number) {
    std::apply([&](auto&... r) { (r.heading_line(line_number), ...); }, each_);
  }
  void source_file(std::uint64_t line_number, std::string_view text) {
    std::apply([&](auto&... r) { (r.source_file(line_number, text), ...); }, each_);
  }
  void routine_at_or_above(std::uint64_t line_number, std::string_view text, Integer complexity) {
    std::apply([&](auto&... r) { (r.routine_at_or_above(line_number, text, complexity), ...); },
               each_);
  }
  void routine_below(std::uint64_t line_number, std::string_view text, Integer complexity) {
    std::apply([&](auto&... r) { (r.routine_below(line_number, text, complexity), ...); }, each_);
  }
  void routine_counted(std::uint64_t line_number, std::string_view text, Integer complexity) {
    std::apply([&](auto&... r) { (r.routine_counted(line_number, text, complexity), ...); }, each_);
  }
  void stop_line(std::uint64_t line_number) {
    std::apply([&](auto&... r) { (r.stop_line(line_number), ...); }, each_);
  }
  template <class Profile>
  void table_end(const Profile& profile) {
    std::apply([&](auto&... r) { (r.table_end(profile), ...); }, each_);
  }

 private:
  std::tuple<Each&...> each_;
};

/// How the scan reads its lines: `in_place` takes plain lines where they lie in the read block and
/// gives exactly what `exact`, every line through `read_line`, gives; `exact` is there to check
/// that.
enum class LineReading { in_place, exact };

namespace scan_detail {

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

/// The complexity field that the quick forms below do not read, through the full number rules.
/// Throws BadNumber placed at `line_number` of `table`.
[[gnu::cold, gnu::noinline]] Integer complexity_by_number_rules(std::string_view field,
                                                                const Place& table,
                                                                std::uint64_t line_number);

/// The complexity field, positions 17..19 of a routine row (position 19 a digit). Its plain forms
/// (blanks, an optional sign, digits) are read here, which buys a call per row; anything else goes
/// to the full number rules.
[[gnu::always_inline]] inline Integer complexity_of(const LineView& line, const Place& table,
                                                    std::uint64_t line_number) {
  constexpr table_layout::Field field = table_layout::complexity_field;
  const char first = line.at(field.first);
  const char middle = line.at(field.first + 1);
  const int last = line.at(field.last) - '0';
  if (is_digit(middle)) {
    const int tail = (middle - '0') * 10 + last;
    if (is_digit(first)) return static_cast<Integer>((first - '0') * 100 + tail);
    if (is_blank(first) || first == '+') return static_cast<Integer>(tail);
    if (first == '-') return static_cast<Integer>(-tail);
  } else if (is_blank(first)) {
    if (is_blank(middle) || middle == '+') return static_cast<Integer>(last);
    if (middle == '-') return static_cast<Integer>(-last);
  }
  return complexity_by_number_rules(line.at(field.first, field.width()), table, line_number);
}

/// Classifies one line that is not the stop line and tells `receiver` what it is. Inlined into
/// both ways of reading a line, which buys a call per line.
template <class Receiver, class Counter>
[[gnu::always_inline]] inline void filter_line(const LineView& line, std::uint64_t line_number,
                                               const Place& table, Integer threshold,
                                               BasicComplexityProfile<Counter>& profile,
                                               Receiver& receiver) {
  if (line.at(1) != ' ') {
    if (line.holds(1, table_layout::heading_marker)) {
      receiver.heading_line(line_number);
    } else {
      receiver.source_file(line_number, line.text());
    }
    return;
  }
  // Position 19 must hold a digit: a shorter line is no routine row (and the tests below then read
  // the line's own characters).
  using table_layout::routine_digit;
  if (!line.reaches(routine_digit)) return;
  if (line.at(table_layout::routine_name_start) == ' ' || !is_digit(line.at(routine_digit)) ||
      line.holds(1, table_layout::file_level_marker)) {
    return;
  }
  const Integer complexity = complexity_of(line, table, line_number);
  if (complexity >= threshold) {
    receiver.routine_at_or_above(line_number, line.text(), complexity);
  } else {
    receiver.routine_below(line_number, line.text(), complexity);
  }
  if (count_routine(profile, complexity, table, line_number)) {
    receiver.routine_counted(line_number, line.text(), complexity);
  }
}

}  // namespace scan_detail

/// Reads `in_file` line by line until the stop line "  TOTALS" or the end of the table; a line that
/// is not taken in place is read into `line_buffer`. Each line is classified by fixed positions (a
/// position past the line's end reads as a space):
/// - "FILE NAME" at position 1: a column heading, told as such and dropped;
/// - any other character but a space at position 1: a source-file line, told as read;
/// - a space at positions 1 and 3: empty or indented text, dropped;
/// - "  global/file " at positions 1..14: a file-level row, dropped and not counted;
/// - a decimal digit at position 19: a routine row; its complexity is positions 17..19. It is told
///   as at or above the threshold or as below it, and counted in `profile` when it is 1 or more;
/// - anything else: dropped.
/// The stop line is never examined. The last line of a table without a stop line is treated like
/// every other line, whatever empty lines follow it; the scan ends after it, when `end_of_input`
/// says the table holds no further line. Nothing after the stop line is read. Tells `receiver` the
/// table's start, each line found, in order, the stop line and the table's end (see
/// `ScanReceiver`). `profile`'s counters are the front end's choice (`ComplexityProfile`,
/// `WideComplexityProfile`). Throws BadNumber for a complexity field that is no number and
/// CounterOverflow, each placed at the table's line (`in_file`'s place and the line's number), and
/// what reading and the receiver throw; what was told before stays told.
template <class Receiver, class Counter>
void filter_table(LineSource& in_file, LineBuffer& line_buffer, Integer threshold,
                  BasicComplexityProfile<Counter>& profile, Receiver& receiver,
                  LineReading reading = LineReading::in_place) {
  const Place& table = in_file.place();
  // The stop test and the line's handling, inlined into the run of plain lines as well.
  const auto handle = [&](std::string_view text, std::uint64_t line_number)
      __attribute__((always_inline)) {
    const LineView line(text);
    if (line.holds(1, table_layout::stop_marker)) {
      receiver.stop_line(line_number);
      return false;
    }
    scan_detail::filter_line(line, line_number, table, threshold, profile, receiver);
    return true;
  };
  receiver.table_start();
  // Plain lines are taken in place, in runs; every other line, and the end test wherever the
  // block does not show its answer, goes through the exact reader.
  for (;;) {
    LineSource::PlainRun run = LineSource::PlainRun::not_plain;
    if (reading == LineReading::in_place) run = in_file.take_plain_lines(handle);
    if (run == LineSource::PlainRun::stopped) break;
    if (run == LineSource::PlainRun::not_plain) {
      line_buffer = blank_line;
      in_file.read_line(line_buffer);
      if (!handle(line_buffer.text(), in_file.line_number())) break;
    }
    if (in_file.end_of_input()) break;
  }
  receiver.table_end(profile);
}

}  // namespace vorndal
