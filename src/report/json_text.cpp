/*
 * Writes byte strings of uncertain encoding as quoted JSON strings. Plain printable ASCII is
 * copied whole; other text is first checked as UTF-8 from end to end, and that one answer decides
 * whether its high bytes are copied or converted from Latin-1. Escaping is the same in both cases.
 */
#include "report/json_text.h"

#include <algorithm>

namespace vorndal {

namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

void append_escaped(std::string& json, unsigned char b) {
  static constexpr char hex[] = "0123456789abcdef";
  switch (b) {
    case '"':
      json += "\\\"";
      return;
    case '\\':
      json += "\\\\";
      return;
    case '\b':
      json += "\\b";
      return;
    case '\f':
      json += "\\f";
      return;
    case '\n':
      json += "\\n";
      return;
    case '\r':
      json += "\\r";
      return;
    case '\t':
      json += "\\t";
      return;
    default:
      break;
  }
  if (b < 0x20) {
    json += "\\u00";
    json += hex[b >> 4];
    json += hex[b & 0xF];
  } else {
    json += static_cast<char>(b);
  }
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p != end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) continue;
    // The sequence's length, the bits its lead byte carries, and its least code point.
    int more = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      more = 1;
      code = lead & 0x1F;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      code = lead & 0x0F;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3;
      code = lead & 0x07;
      least = 0x10000;
    } else {
      // A continuation byte with no lead (80..BF), or F8..FF, which start no sequence.
      return false;
    }
    // Checked before the loop reads ahead, so a sequence cut off at the end is refused without
    // reading past it.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      if (!is_continuation(p[i])) return false;
      // Each byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
      code = code << 6 | (p[i] & 0x3F);
    }
    p += more;
    // C0 AF decodes to 0x2F, below the least 0x80 for two bytes, so it is refused as overlong.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

void append_json_string(std::string& json, std::string_view bytes) {
  json += '"';
  // The common name, printable ASCII with nothing to escape, goes in one piece.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
      })) {
    json += bytes;
    json += '"';
    return;
  }
  // Decided once for the whole text: a single malformed sequence makes all its high bytes Latin-1.
  const bool utf8 = is_utf8(bytes);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80 || utf8) {
      append_escaped(json, b);
    } else {
      // Latin-1: the byte is the code point U+0080..U+00FF, two bytes in UTF-8.
      json += static_cast<char>(0xC0 | b >> 6);
      // For E9 the two bytes are C3 and A9.
      json += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  json += '"';
}

}  // namespace vorndal
