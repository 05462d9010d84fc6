#pragma once
// The layout of a VORNDAL table: the marker texts that tell its lines apart and the fixed positions
// of the fields the tool reads. Positions count from 1, as the table's own documentation counts
// them; a position past a line's end reads as a space.

#include <array>
#include <cstddef>
#include <string_view>

namespace vorndal {

namespace table_layout {

/// The positions `first`..`last` of a line that hold one field.
struct Field {
  std::size_t first;
  std::size_t last;
  constexpr std::size_t width() const { return last - first + 1; }
};

/// At position 1: the column heading line.
inline constexpr std::string_view heading_marker = "FILE NAME";
/// At position 1: the stop line, where the table's totals begin and the scan ends.
inline constexpr std::string_view stop_marker = "  TOTALS";
/// At position 1: a file-level row, which is no routine and is not counted.
inline constexpr std::string_view file_level_marker = "  global/file ";

/// A source-file line: its file name and its extension.
inline constexpr Field file_name_field{1, 21};
inline constexpr Field extension_field{22, 24};
/// The positions of a source-file line that name it.
inline constexpr std::size_t source_name_width = extension_field.last;

/// A routine row: position 3 holds no space, position 19 a decimal digit.
inline constexpr std::size_t routine_name_start = 3;
inline constexpr std::size_t routine_digit = 19;
inline constexpr Field routine_name_field{3, 16};
inline constexpr Field complexity_field{17, 19};
/// Characters of a routine row that the report keeps.
inline constexpr std::size_t routine_row_width = 75;

/// The number of numeric columns of a routine row under the column heading (CMP, CMP, STMTS, LOC,
/// LOC, LOC, CMTS, LINES, %, %), the first being the complexity.
inline constexpr std::size_t column_count = 10;
inline constexpr std::array<Field, column_count> column_fields = {{
    complexity_field,
    {20, 24},
    {25, 32},
    {33, 37},
    {38, 44},
    {45, 51},
    {52, 58},
    {59, 66},
    {67, 69},
    {70, 73},
}};

}  // namespace table_layout

}  // namespace vorndal
