#include "filter/profile.h"

#include <array>
#include <limits>
#include <string_view>

namespace vorndal {

namespace {

constexpr Integer most = std::numeric_limits<Integer>::max();

// Ranges 1..10 are five wide; then 51..100 is range 11, and everything above range 12.
constexpr int narrow_ranges = 10;
constexpr int range_width = 5;
constexpr Integer widest_narrow = narrow_ranges * range_width;  // 50
constexpr Integer top_of_range_to_100 = 100;
constexpr int range_to_100 = 11;
constexpr int range_above_100 = 12;

constexpr std::string_view range_labels[12] = {
    "   1 ... 5             ", "   6 ... 10            ", "  11 ... 15            ",
    "  16 ... 20            ", "  21 ... 25            ", "  26 ... 30            ",
    "  31 ... 35            ", "  36 ... 40            ", "  41 ... 45            ",
    "  46 ... 50            ", "  51 ... 100           ", " 101 .......           ",
};

// The range of each complexity 0..100, looked up: a division per routine row costs more.
constexpr std::array<unsigned char, top_of_range_to_100 + 1> range_of = [] {
  std::array<unsigned char, top_of_range_to_100 + 1> ranges{};
  for (int c = 1; c <= top_of_range_to_100; ++c) {
    ranges[c] = c > widest_narrow ? range_to_100 : (c - 1) / range_width + 1;
  }
  return ranges;
}();

}  // namespace

int profile_range(Integer complexity) {
  if (complexity <= 0) return 0;
  if (complexity > top_of_range_to_100) return range_above_100;
  return range_of[complexity];
}

void count_routine(ComplexityProfile& profile, Integer complexity) {
  const int range = profile_range(complexity);
  if (range == 0) return;
  Integer& counter = profile.counters[range - 1];
  if (profile.module_count == most || counter == most) throw CounterOverflow();
  ++profile.module_count;
  ++counter;
}

void write_profile(Output& out_file, const ComplexityProfile& profile) {
  out_file.put("Complexity Profile:   ");
  write_integer(out_file, profile.module_count, 8);
  out_file.line(" Modules");
  out_file.empty_lines(1);
  out_file.line("Complexity Range       Count ");
  for (int i = 0; i < 12; ++i) {
    out_file.put(range_labels[i]);
    write_integer(out_file, profile.counters[i], 4);
    out_file.end_line();
  }
}

}  // namespace vorndal
