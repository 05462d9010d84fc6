#pragma once
// Names as the command line shows them on a terminal: a name taken from the user or the table (a
// file, a routine, a source file, an option's value) may hold bytes that a terminal obeys rather
// than shows: a control character (C0, DEL, C1), which can clear the screen, set the window's
// title or move the cursor, and a bidi control, which reorders what follows. Such a name is shown
// quoted as a POSIX shell reads it back, in the way coreutils quotes names: the runs of ordinary
// characters in single quotes, each other byte as an escape in $'...' (\a \b \t \n \v \f \r, else
// three octal digits), a single quote as \': 'a'$'\033''b'. Every other name is shown as it is.

#include <string>
#include <string_view>

namespace vorndal {

/// True when `name` holds what must not reach a terminal raw. In a name that is UTF-8: a control
/// character, U+0000-U+001F, U+007F or U+0080-U+009F, or a bidi control, U+202A-U+202E or
/// U+2066-U+2069. In one that is not: a byte below 0x20, 0x7F, or any byte from 0x80 up (bytes
/// 0x80-0x9F are controls to an 8-bit terminal, and bytes of a broken sequence can join, on a
/// UTF-8 one, into a character the name does not hold).
bool needs_terminal_quoting(std::string_view name);

/// `name` in single quotes, as diagnostics name what they are about: 'out.rpt' (as it is between
/// the quotes, a single quote too: 'it's'); a name that needs quoting in the quoting above:
/// 'lf.tbl'$'\r', $'\342\200\256''cba'.
std::string terminal_quoted(std::string_view name);

/// `name` where it stands without quotes, before a line number ("t.tbl:6: ") or as a routine in a
/// warning: as it is, or as terminal_quoted when it needs quoting.
std::string terminal_bare(std::string_view name);

}  // namespace vorndal
