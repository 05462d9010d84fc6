#pragma once
// The complexity profile: how many routines the table holds and how they spread over twelve
// complexity ranges, counted over every routine row whatever the threshold. The counters' type is
// the front end's to choose: the dialogue counts in 16-bit Integers, the command line in 64 bits.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "text/failure.h"
#include "text/integer_text.h"

namespace vorndal {

/// Routine count and the twelve range counters, each a `Counter`; index 0 of `counters` is range 1
/// (1..5), index 11 is range 12 (101 and more).
template <class Counter>
struct BasicComplexityProfile {
  Counter module_count = 0;
  std::array<Counter, 12> counters{};
};

/// The dialogue's profile: 16-bit counters, at most 32767 routines.
using ComplexityProfile = BasicComplexityProfile<Integer>;
/// The command line's profile: 64-bit counters, which no table fills.
using WideComplexityProfile = BasicComplexityProfile<std::uint64_t>;

/// A count would pass the largest value of its counter, `most()`: 32767 for the dialogue's.
class CounterOverflow : public Failure {
 public:
  explicit CounterOverflow(std::uint64_t most, Place place = {})
      : Failure("a routine count passes " + std::to_string(most), std::move(place)), most_(most) {}
  std::uint64_t most() const { return most_; }

 private:
  std::uint64_t most_;
};

/// How complexities fall into ranges: ranges 1..10 are five wide (1..5 up to 46..50), range 11 is
/// 51..100 and range 12 everything above.
namespace profile_ranges {
inline constexpr int narrow_count = 10;
inline constexpr int narrow_width = 5;
inline constexpr Integer widest_narrow = narrow_count * narrow_width;  // 50
inline constexpr Integer top_of_range_to_100 = 100;
inline constexpr int range_to_100 = 11;
inline constexpr int range_above_100 = 12;
}  // namespace profile_ranges

/// One of the twelve ranges as the structured outputs name it: "1..5" up to "51..100" and "101..",
/// with its lowest and highest complexity (none for the last, which has no top).
struct ProfileRange {
  std::string_view label;
  Integer low;
  std::optional<Integer> high;
};

/// The twelve ranges in order, index 0 being range 1. The text report keeps its own fixed layout
/// of them.
inline constexpr std::array<ProfileRange, 12> profile_range_table = {{
    {"1..5", 1, 5},
    {"6..10", 6, 10},
    {"11..15", 11, 15},
    {"16..20", 16, 20},
    {"21..25", 21, 25},
    {"26..30", 26, 30},
    {"31..35", 31, 35},
    {"36..40", 36, 40},
    {"41..45", 41, 45},
    {"46..50", 46, 50},
    {"51..100", 51, 100},
    {"101..", 101, std::nullopt},
}};

/// The range index 1..12 a complexity counts in, or 0 when a complexity of 0 or less is not
/// counted. Above 100 is range 12 and 51..100 range 11; below that, ranges of five.
inline int profile_range(Integer complexity) {
  using namespace profile_ranges;
  // Looked up for 0..100, which buys a division per routine row.
  static constexpr std::array<unsigned char, top_of_range_to_100 + 1> range_of = [] {
    std::array<unsigned char, top_of_range_to_100 + 1> ranges{};
    for (int c = 1; c <= top_of_range_to_100; ++c) {
      ranges[c] = c > widest_narrow ? range_to_100 : (c - 1) / narrow_width + 1;
    }
    return ranges;
  }();
  if (complexity <= 0) return 0;
  if (complexity > top_of_range_to_100) return range_above_100;
  return range_of[complexity];
}

/// Throws CounterOverflow for counters of at most `most`, placed at line `line_number` of
/// `table`; kept out of the scan's way.
[[noreturn, gnu::cold, gnu::noinline]] inline void throw_counter_overflow(
    std::uint64_t most, const Place& table, std::uint64_t line_number) {
  throw CounterOverflow(most, at_line(table, line_number));
}

/// Counts one routine row of complexity `complexity`, found at line `line_number` of `table`, and
/// returns true; returns false for a complexity of 0 or less, which is not counted. Throws
/// CounterOverflow placed at that line when a count already holds its counter's largest value,
/// leaving `profile` as it was.
template <class Counter>
inline bool count_routine(BasicComplexityProfile<Counter>& profile, Integer complexity,
                          const Place& table, std::uint64_t line_number) {
  constexpr Counter most = std::numeric_limits<Counter>::max();
  if (complexity <= 0) return false;
  Counter& counter = profile.counters[profile_range(complexity) - 1];
  // No counter passes the routine count, so the count alone shows an overflow coming.
  if (profile.module_count == most) throw_counter_overflow(most, table, line_number);
  ++profile.module_count;
  ++counter;
  return true;
}

}  // namespace vorndal
