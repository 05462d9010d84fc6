#include "report/json_string.h"

#include <array>
#include <cstring>

namespace vorndal {

namespace {

// For each byte, what stands after the backslash that escapes it: 0 for a byte written as it is,
// 'u' for one written as \u00XX.
constexpr std::array<char, 256> escapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

// The bytes escaped and those past ASCII.
constexpr std::array<bool, 256> careful = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = escapes[c] != 0 || c >= 0x80;
  return table;
}();

}  // namespace

char* write_json_string(char* to, std::string_view text) {
  *to++ = '"';
  for (const char c : text) {
    const char escape = escapes[static_cast<unsigned char>(c)];
    if (escape == 0) {
      *to++ = c;
      continue;
    }
    *to++ = '\\';
    if (escape != 'u') {
      *to++ = escape;
      continue;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    std::memcpy(to, "u00", 3);
    to[3] = hex[byte >> 4];
    to[4] = hex[byte & 0xF];
    to += 5;
  }
  *to++ = '"';
  return to;
}

void append_json_string(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + json_string_room(text.size()));
  char* const end = write_json_string(out.data() + start, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

bool needs_care(std::string_view text) {
  bool found = false;
  for (const char c : text) found |= careful[static_cast<unsigned char>(c)];
  return found;
}

}  // namespace vorndal
