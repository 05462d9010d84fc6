#pragma once
// The Markdown summary: the run's findings as a short GitHub-flavoured Markdown text for a
// pull-request comment or a CI job's summary. A heading, one line of counts and a table of the
// most pressing routine rows, kept to a fixed number of rows whatever the table's size.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "report/findings_sink.h"
#include "text/output.h"

namespace vorndal {

/// At most this many routine rows stand in the summary's table; a line under it says how many
/// more there are.
inline constexpr std::size_t markdown_rows = 50;

/// `bytes` (a name of the table, or one the user gave) as Markdown inline text that renders as
/// exactly those characters and never as markup, in a table cell as in a heading or a paragraph.
/// The bytes are read as `summary_text` reads them: UTF-8 when they are UTF-8 as a whole, and
/// otherwise each byte as the Latin-1 character of its value. Then `<`, `>` and `&` become the
/// character references `&lt;`, `&gt;` and `&amp;`; `\`, backtick, `*`, `_`, `[`, `]`, `|`, `~`,
/// `$`, `#`, `!`, `:` and `@` get a backslash before them, and so does a `.` right after "www"
/// (so that no URL autolink is made of a name); every control character (U+0000..U+001F, U+007F
/// and U+0080..U+009F) is shown as its code `\xHH` (lower-case hexadecimal) in a code span, one
/// span for a run of them, which no name's own text can render as since its backticks are
/// escaped. Every other character stands as it is.
std::string markdown_text(std::string_view bytes);

/// The Markdown summary as one of the run's outputs: a findings sink that writes to `out`, when it
/// is finished, LF line ends:
/// - the heading "## vorndal-filter: " and the table's name;
/// - one line of counts: "6 routines, 4 at or above the threshold 10." and, with a baseline,
///   "Against the baseline NAME: 1 new, 1 worse, 1 same, 1 better, 0 gone.";
/// - a GFM table of the routine rows at or above the threshold, columns File (the file and its
///   extension after a dot; "*none*", in emphasis, for a row with no source-file line above it),
///   Routine, Complexity, with a baseline Change ("new", "worse", "same", "better") and Baseline
///   (its complexity there, empty when new), and Line (its table line). The rows are the first
///   `markdown_rows` in this order: with a baseline the new and worse ones before the others; then
///   the highest complexity first; equal ones in table order. Under a table that was cut, a line
///   says how many more rows there are; in place of an empty table, a line says that no routine
///   is at or above the threshold.
/// Every name goes through `markdown_text`. It keeps at most `markdown_rows` rows at any time,
/// making a row's record only when the row enters them; the counts come from the run's facts.
/// Throws what `out` throws.
std::unique_ptr<FindingsSink> markdown_sink(Output& out);

}  // namespace vorndal
