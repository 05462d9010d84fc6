/*
 * Prints the routine total and then one fixed-width row per complexity range, zero counts
 * included, from a profile it only reads.
 */
#include "filter/profile.h"

#include <string_view>

namespace vorndal {

namespace {

// Each label is 23 characters wide so that the counts line up, and the order must match the
// counters: complexity 7 is counted at index 1, "6 ... 10".
constexpr std::string_view range_labels[12] = {
    "   1 ... 5             ", "   6 ... 10            ", "  11 ... 15            ",
    "  16 ... 20            ", "  21 ... 25            ", "  26 ... 30            ",
    "  31 ... 35            ", "  36 ... 40            ", "  41 ... 45            ",
    "  46 ... 50            ", "  51 ... 100           ", " 101 .......           ",
};

}  // namespace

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
