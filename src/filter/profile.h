#pragma once
// The complexity profile: how many routines the table holds and how they spread over twelve
// complexity ranges, counted over every routine row whatever the threshold.

#include <array>

#include "text/failure.h"
#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// Routine count and the twelve range counters; index 0 of `counters` is range 1 (1..5), index 11
/// is range 12 (101 and more).
struct ComplexityProfile {
  Integer module_count = 0;
  std::array<Integer, 12> counters{};
};

/// A count would pass 32767.
class CounterOverflow : public Failure {
 public:
  CounterOverflow() : Failure("a routine count passes the largest Integer") {}
};

/// The range index 1..12 a complexity counts in, or 0 when a complexity of 0 or less is not
/// counted. Above 100 is range 12 and 51..100 range 11; below that, ranges of five.
int profile_range(Integer complexity);

/// Counts one routine row of complexity `complexity`. Throws CounterOverflow when a count is
/// already 32767, leaving `profile` as it was.
void count_routine(ComplexityProfile& profile, Integer complexity);

/// Writes the profile section: the routine count, an empty line, the range heading and the twelve
/// range rows.
void write_profile(Output& out_file, const ComplexityProfile& profile);

}  // namespace vorndal
