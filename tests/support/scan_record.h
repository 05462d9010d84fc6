#pragma once
// Everything a table scan gives, recorded so that two ways of reading the same bytes can be
// compared: the report, the profile, the line number, the failure and the observer's calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filter/profile.h"
#include "filter/table_filter.h"

namespace vorndal {

struct ScanRecord {
  /// One call of the observer: a source-file line (complexity 0 and `routine` false) or a row.
  struct Seen {
    std::uint64_t line_number;
    bool routine;
    std::string text;
    Integer complexity;
    bool operator==(const Seen&) const = default;
  };

  std::string report;
  ComplexityProfile profile;
  std::uint64_t line_number = 0;
  std::string failure;  // empty, or the failure kind, with BadNumber's text
  std::vector<Seen> seen;

  bool operator==(const ScanRecord& other) const;
};

/// How the scan is run: the table is delivered in pieces cycling through `pieces` (all bytes at
/// once when empty), read in blocks of `block` bytes, into a writer holding `capacity` bytes.
struct ScanSetup {
  LineReading reading = LineReading::in_place;
  std::size_t block = table_block;
  std::vector<std::size_t> pieces{};
  std::size_t capacity = 4096;
};

/// Scans `table` with `threshold` as `setup` says, and records what the scan gives.
ScanRecord record_scan(std::string_view table, Integer threshold, const ScanSetup& setup);

}  // namespace vorndal
