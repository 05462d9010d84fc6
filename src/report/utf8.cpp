/*
 * Checks the bytes in one pass, decoding each sequence to its code point, which the range checks
 * then judge.
 */
#include "report/utf8.h"

namespace vorndal {

namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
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
      return false;
    }
    // Must come before the loop below, which would otherwise read past `end` when the last
    // sequence is cut short.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      if (!is_continuation(p[i])) return false;
      code = code << 6 | (p[i] & 0x3F);
    }
    p += more;
    // C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach, so it is refused as
    // overlong; ED A0 80 decodes to 0xD800, a surrogate.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

}  // namespace vorndal
