#pragma once
// The run's findings as the structured outputs see them (the JSON summary, the HTML page, the
// comparison with a baseline): each routine row at or above the threshold with the source file it
// stands under, each source file with its figures, and what a baseline comparison says of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filter/table_layout.h"
#include "text/integer_text.h"

namespace vorndal {

/// The numbers of a routine row under the column heading (CMP, CMP, STMTS, LOC, LOC, LOC, CMTS,
/// LINES, %, %), at positions 17..19, 20..24, 25..32, 33..37, 38..44, 45..51, 52..58, 59..66,
/// 67..69 and 70..73.
inline constexpr std::size_t column_count = table_layout::column_count;

/// Each column's number of a routine row, none for a field that does not read as a whole number.
using RowColumns = std::array<std::optional<std::int64_t>, column_count>;

/// A routine row at or above the threshold.
struct RoutineRecord {
  std::uint64_t line = 0;  // the table line it stands on
  /// Positions 1..21 and 22..24 of the latest source-file line before it, trailing spaces
  /// removed; none for a row with no source-file line above it.
  std::optional<std::string> file{};
  std::optional<std::string> ext{};
  std::string routine{};  // positions 3..16, trailing spaces removed
  Integer complexity = 0;
  /// Each column's number, none for a field that does not read as a whole number.
  RowColumns columns{};
  bool operator==(const RoutineRecord&) const = default;
};

/// A source-file line of the table with the routine rows beneath it (up to the next one).
struct SourceFileRecord {
  std::uint64_t line = 0;
  std::string file{};                // positions 1..21, trailing spaces removed
  std::string ext{};                 // positions 22..24, likewise
  std::uint64_t routines = 0;        // routine rows counted beneath it
  std::uint64_t at_or_above = 0;     // routine rows beneath it at or above the threshold
  std::optional<Integer> highest{};  // the highest complexity of those counted; none without any
  bool operator==(const SourceFileRecord&) const = default;
};

/// The name parts of a source-file line: positions 1..21 (the file name) and 22..24 (its
/// extension), each with its trailing spaces removed. The bytes are those of the table, which need
/// not be UTF-8.
struct SourceFileName {
  std::string file{};
  std::string ext{};
  bool operator==(const SourceFileName&) const = default;
};

/// The name parts of the source-file line `text` (the line as read, at most 100 characters); a
/// position past the end of `text` reads as a space, so a short line gives a short or empty part.
SourceFileName source_file_name(std::string_view text);
/// The same parts put in `file` and `ext`, whose storage is reused: for a caller that names one
/// source file after another.
void assign_source_file_name(std::string_view text, std::string& file, std::string& ext);

/// The number in one column field of a routine row: optional leading blanks (spaces or tabs), an
/// optional '+' or '-', then decimal digits up to the field's last position, the whole in the range
/// of a 64-bit integer. None for any other field: an empty or all-blank field, a number not
/// right-aligned (a blank after it), a sign alone or apart from its digits, anything else in it
/// ("2E2", "1_000", "12x"). A field cut short by the end of the row is not right-aligned.
std::optional<std::int64_t> column_number(std::string_view field);

/// The record of the routine row `row` (its positions 1..75 as written, blank-filled; a position
/// past the end reads as a space) standing on table line `line` with complexity `complexity`, as
/// the scan read it from positions 17..19, under the source-file line `latest` (none for a row
/// with no source-file line above it). The routine name is positions 3..16 without trailing
/// spaces; each column is `column_number` of its field, so the first column can be none where the
/// complexity, read by the wider rules of the scan, is a number ("2E2" is 200).
RoutineRecord routine_record(std::uint64_t line, std::string_view row, Integer complexity,
                             const std::optional<SourceFileName>& latest);

/// The routine name of the routine row `row`: positions 3..16 without trailing spaces, a view into
/// `row`.
std::string_view routine_name(std::string_view row);

/// The columns of the routine row `row`, each `column_number` of its field; a field the row does
/// not reach in full is none.
RowColumns row_columns(std::string_view row);

}  // namespace vorndal

// The comparison's types, which the structured outputs give beside these records.
#include "report/comparison.h"  // IWYU pragma: export
