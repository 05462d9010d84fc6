#pragma once
// Conversions between the tool's 16-bit integers and text, and the writing of the command line's
// 64-bit counts.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/output.h"

namespace vorndal {

/// Every number of the tool: threshold, complexity, routine count, range counters.
using Integer = std::int16_t;

/// Reads the number at the front of `text`: blanks (space, tab), an optional sign, a decimal
/// numeral with single underscores between digits, an optional based part ("16#1F#" or
/// "16:1F:", base 2..16), an optional exponent ("E2", "e+2"). The number ends at the first
/// character that cannot continue it; that character and the rest are ignored. The value is exact:
/// nothing wraps around, however long the digits or the exponent.
/// Throws NothingToRead when `text` holds only blanks, BadNumber when what follows the blanks is no
/// number of that form or its value lies outside -32768..32767.
Integer to_integer(std::string_view text);

/// Reads all of `text` as one number of the form `to_integer` reads: blanks may lead, nothing may
/// follow the number. For values a user gives whole, such as an option's, where "15x" or "1.5"
/// read as 15 or 1 would pass a mistyped value off as another.
/// Throws NothingToRead when `text` holds only blanks, BadNumber (not out of range) when anything
/// follows the number or what follows the blanks is no number, BadNumber out of range when the
/// whole text is a number outside -32768..32767.
Integer to_whole_integer(std::string_view text);

/// Adds `value` in decimal, right-justified with spaces to `width` characters, to the current line
/// of `out`. A value wider than the field is written in full.
void write_integer(Output& out, Integer value, int width);

/// The same for a count of the command line's 64-bit profile: every digit is written, widening
/// the field as far as the count needs.
void write_integer(Output& out, std::uint64_t value, int width);

/// A space (for 0 and above) or '-', then the decimal digits of the magnitude: " 20", "-5".
std::string integer_image(Integer value);

}  // namespace vorndal
