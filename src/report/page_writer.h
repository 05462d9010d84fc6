#pragma once
// The HTML page's writer: fixed markup as it is, numbers in decimal and names as text that can
// never open markup or leave an attribute, over the run's buffered output.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// Writes the page's pieces to an `Output` (which must outlive it) with `put` alone; each call
/// throws what `put` throws.
class PageWriter {
 public:
  explicit PageWriter(Output& out) : out_(out) {}

  /// Fixed markup, as it is.
  void put(std::string_view markup) { out_.put(markup); }

  /// An integer in decimal.
  template <class Number>
  void put_number(Number value) {
    char digits[24];
    out_.put(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
  }

  /// `bytes` as UTF-8 text in element content (each byte as the Latin-1 character it is when the
  /// bytes are not UTF-8 as a whole), with &, <, >, " and ' as character references, and each
  /// character that would not show as itself (C0 and C1 controls, DEL, the bidirectional
  /// embeddings, overrides and isolates U+202A..U+202E and U+2066..U+2069) as a visible escape,
  /// `\x1b` or `\u202e`, in a `<span class="esc">`: so "r", NUL, "oot" reads `r\x00oot`.
  void put_text(std::string_view bytes);

  /// The same with the escapes as plain text, for where no markup may stand (the page's title).
  void put_plain_text(std::string_view bytes);

  /// A source file as the reader knows it: its name, and its extension after a dot unless empty.
  void put_file_name(std::string_view file, std::string_view ext);

  /// A table cell of a file, or of none for a row with no source-file line above it.
  void put_file_cell(std::optional<std::string_view> file, std::string_view ext);

  /// A table cell of a number.
  template <class Number>
  void put_number_cell(Number value) {
    put("<td class=\"number\">");
    put_number(value);
    put("</td>");
  }

  /// Opens the row of a routine (this run's or a gone one's) with its table line as data, and
  /// writes its first cells: file, routine and complexity.
  void start_routine_row(std::uint64_t line, std::optional<std::string_view> file,
                         std::string_view ext, std::string_view routine, Integer complexity);

 private:
  void put_escaped(std::string_view bytes, bool styled);
  void append_escape(char32_t code, bool styled);

  Output& out_;
  std::string text_;  // the latest escaped name, kept for its capacity
};

/// `one` for a count of 1, `more` for any other.
inline std::string_view plural(std::uint64_t count, std::string_view one, std::string_view more) {
  return count == 1 ? one : more;
}

}  // namespace vorndal
