#pragma once
// Lines of a VORNDAL table built from a name, for tests that make tables of their own, and a table
// no VORNDAL run writes cleanly.

#include <string>
#include <string_view>

namespace vorndal {

/// The column heading line of a C table ("FILE NAME" at positions 1..9), ended by CR LF: what makes
/// a table one for the command line.
std::string heading();

/// A routine row named `name` (positions 3..16, cut to 14 characters) of complexity `complexity`
/// (positions 17..19, three characters), ended by CR LF.
std::string row(std::string_view name, std::string_view complexity);

/// A source-file line naming `name` in positions 1..21 (cut to 21 characters), ended by CR LF.
std::string source(std::string_view name);

/// A routine row named `name` of complexity `complexity`, right-aligned in positions 17..19, with
/// the other columns of the worked example's `parse_expr`, ended by CR LF: for tables whose rows
/// differ only in their names and complexities (summaries, baselines, comparisons).
std::string row(std::string_view name, int complexity);

/// A source-file line naming `file` (positions 1..21) and `ext` (22..24), with the figures of the
/// worked example's `parser`, ended by CR LF.
std::string source(std::string_view file, std::string_view ext);

/// The stop line ("  TOTALS" at positions 1..8), ended by CR LF: what makes a table whole for the
/// command line.
std::string totals();

/// `line` with a form feed in place of its CR LF.
std::string page_break(std::string line);

/// A source-file line longer than 100 characters whose second piece is a source-file line of its
/// own, a page break, a file-level row, rows of complexity 0 and below, a complexity with an
/// exponent, and lines after the stop line.
std::string rough_table();

}  // namespace vorndal
