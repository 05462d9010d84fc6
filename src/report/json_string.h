#pragma once
// JSON strings as the structured outputs write them, escaped exactly as nlohmann-json's `dump`
// escapes them, so that a summary written piece by piece reads byte for byte as one built as a
// document.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorndal {

/// The most bytes `write_json_string` writes for a text of `size` bytes.
constexpr std::size_t json_string_room(std::size_t size) {
  return 6 * size + 2;
}

/// Writes `text`, which must be UTF-8, at `to` as a JSON string and returns the end of what it
/// wrote, at most `json_string_room(text.size())` bytes: between quotation marks, with '"' and
/// '\' after a backslash, backspace, form feed, line feed, carriage return and tab as \b \f \n \r
/// \t, every other character below U+0020 as \u00XX (lower-case hexadecimal), and everything else
/// (DEL and each character past ASCII among them) as it is.
char* write_json_string(char* to, std::string_view text);

/// Appends `text` to `out` as `write_json_string` writes it.
void append_json_string(std::string& out, std::string_view text);

/// True when a byte of `text` is one `write_json_string` escapes, or is past ASCII: the text is
/// then not written as it stands, or not known to be UTF-8.
bool needs_care(std::string_view text);

}  // namespace vorndal
