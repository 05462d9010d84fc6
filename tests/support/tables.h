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
