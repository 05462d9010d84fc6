#pragma once
// Everything a table scan gives, recorded so that two ways of reading the same bytes can be
// compared: the text report, the profile, the line count, the failure with its place and every
// event the scan tells.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "text/line_source.h"

namespace vorndal {

struct ScanRecord {
  /// One event of the scan, with the line as told.
  struct Seen {
    enum class Kind { heading, source_file, at_or_above, counted, stop } kind;
    std::uint64_t line_number;
    std::string text;    // empty for a heading line and the stop line
    Integer complexity;  // 0 but for a routine row
    bool operator==(const Seen&) const = default;
  };

  std::string report;
  ComplexityProfile profile;
  std::uint64_t line_number = 0;  // the source's line number after the scan
  /// After a scan that ended at the stop line, where the line source finds text after it.
  std::optional<std::uint64_t> text_after;
  std::string failure;  // empty, or the failure kind with BadNumber's text, and its place
  std::vector<Seen> seen;

  bool operator==(const ScanRecord& other) const;
};

/// The name the recorded scans give their table.
inline constexpr std::string_view recorded_table_name = "T.TBL";

/// How the scan is run: the table is delivered in pieces cycling through `pieces` (all bytes at
/// once when empty), read in blocks of `block` bytes, into a writer holding `capacity` bytes.
struct ScanSetup {
  LineReading reading = LineReading::in_place;
  std::size_t block = table_block;
  std::vector<std::size_t> pieces{};
  std::size_t capacity = 4096;
};

/// Scans `table` with `threshold` as `setup` says, into a text report and a recorder of events,
/// and records what the scan gives and, after a stop line, what the line source finds past it.
ScanRecord record_scan(std::string_view table, Integer threshold, const ScanSetup& setup);

}  // namespace vorndal
