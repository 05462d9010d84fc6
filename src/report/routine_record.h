#pragma once
// The run's findings as the structured outputs see them (the JSON summary, the HTML page, the
// comparison with a baseline): each routine row at or above the threshold with the source file it
// stands under, each source file with its figures, and what a baseline comparison says of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "text/integer_text.h"

namespace vorndal {

/// The numbers of a routine row under the column heading (CMP, CMP, STMTS, LOC, LOC, LOC, CMTS,
/// LINES, %, %), at positions 17..19, 20..24, 25..32, 33..37, 38..44, 45..51, 52..58, 59..66,
/// 67..69 and 70..73.
inline constexpr std::size_t column_count = 10;

/// A routine row at or above the threshold.
struct RoutineRecord {
  std::uint64_t line = 0;  // the table line it stands on
  /// Positions 1..21 and 22..24 of the latest source-file line before it, trailing spaces
  /// removed; none for a row with no source-file line above it.
  std::optional<std::string> file;
  std::optional<std::string> ext;
  std::string routine;  // positions 3..16, trailing spaces removed
  Integer complexity = 0;
  /// Each column's number, none for a field that does not read as a whole number.
  std::array<std::optional<std::int64_t>, column_count> columns{};
};

/// A source-file line of the table with the routine rows beneath it (up to the next one).
struct SourceFileRecord {
  std::uint64_t line = 0;
  std::string file;                // positions 1..21, trailing spaces removed
  std::string ext;                 // positions 22..24, likewise
  std::uint64_t routines = 0;      // routine rows counted beneath it
  std::uint64_t at_or_above = 0;   // of them, at or above the threshold
  std::optional<Integer> highest;  // the highest complexity among them; none without rows
};

/// How a routine row compares with its match in the baseline.
enum class Change { new_routine, worse, same, better };

/// What the comparison says of one routine row.
struct RowComparison {
  Change change = Change::new_routine;
  std::optional<Integer> baseline_complexity;  // none when new
};

/// A baseline row with no match in this run.
struct GoneRow {
  std::optional<std::string> file;
  std::optional<std::string> ext;
  std::string routine;
  Integer complexity = 0;
  std::uint64_t line = 0;  // its line in the baseline's table
};

/// How many rows the comparison put in each class.
struct ComparisonCounts {
  std::uint64_t new_routines = 0;
  std::uint64_t worse = 0;
  std::uint64_t same = 0;
  std::uint64_t better = 0;
  std::uint64_t gone = 0;
};

}  // namespace vorndal
