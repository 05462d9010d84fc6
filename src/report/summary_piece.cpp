/*
 * Fills room its caller has reserved: each function writes from `to` on without checking for room
 * and returns the new end, where the caller's next write starts.
 */
#include "report/summary_piece.h"

#include "report/summary_document.h"

namespace vorndal {

char* write_careful_text(char* to, std::string_view bytes) {
  return is_utf8(bytes) ? write_json_string(to, bytes) : write_json_string(to, summary_text(bytes));
}

char* write_hex(char* to, std::string_view bytes) {
  constexpr std::string_view digits = "0123456789abcdef";
  for (const char c : bytes) {
    // Unsigned, since a negative `char` would shift to a negative value and index outside
    // `digits`.
    const auto b = static_cast<unsigned char>(c);
    *to++ = digits[b >> 4];
    *to++ = digits[b & 0xF];
  }
  return to;
}

}  // namespace vorndal
