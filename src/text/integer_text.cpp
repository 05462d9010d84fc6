#include "text/integer_text.h"

#include <charconv>

#include "text/failure.h"

namespace vorndal {

namespace {

// Magnitudes are kept exact up to this bound and held there beyond it: every value above it is
// out of range for a 16-bit result, whatever follows.
constexpr long saturation = 32769;

// The value of an extended digit: '0'..'9' are 0..9, letters of either case 10..35.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// Reads a run of digits below `base`, single underscores allowed between two of them, starting at
// text[pos]. Returns the run's value, held at `saturation` when larger.
long read_digits(std::string_view text, std::size_t& pos, int base) {
  const auto digit_at = [&](std::size_t i) {
    return i < text.size() && digit_value(text[i]) < base;
  };
  if (!digit_at(pos)) throw BadNumber(text);
  long value = 0;
  for (;;) {
    value = std::min(value * base + digit_value(text[pos]), saturation);
    ++pos;
    if (pos < text.size() && text[pos] == '_') {
      ++pos;
      if (!digit_at(pos)) throw BadNumber(text);
    } else if (!digit_at(pos)) {
      return value;
    }
  }
}

// The position of the first character after the blanks (spaces and tabs) that begin `text`.
std::size_t skip_blanks(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  return pos;
}

// The common case of a complexity field or a plain threshold: blanks, then up to four digits that
// end the text. Returns -1 for anything else, which the full grammar decides.
int plain_digits(std::string_view text) {
  std::size_t pos = skip_blanks(text);
  if (pos == text.size() || text.size() - pos > 4) return -1;
  int value = 0;
  for (; pos < text.size(); ++pos) {
    const unsigned digit = static_cast<unsigned char>(text[pos]) - '0';
    if (digit > 9) return -1;
    value = value * 10 + static_cast<int>(digit);
  }
  return value;
}

// The full number grammar; with `whole`, the number must end the text.
[[gnu::noinline]] Integer read_number(std::string_view text, bool whole) {
  std::size_t pos = skip_blanks(text);
  if (pos == text.size()) throw NothingToRead();
  const bool negative = text[pos] == '-';
  if (negative || text[pos] == '+') ++pos;

  long mantissa = read_digits(text, pos, 10);
  long base = 10;
  if (pos < text.size() && (text[pos] == '#' || text[pos] == ':')) {
    const char closing = text[pos++];
    if (mantissa < 2 || mantissa > 16) throw BadNumber(text);
    base = mantissa;
    mantissa = read_digits(text, pos, static_cast<int>(base));
    if (pos >= text.size() || text[pos] != closing) throw BadNumber(text);
    ++pos;
  }
  long exponent = 0;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    if (pos < text.size() && text[pos] == '+') ++pos;
    exponent = read_digits(text, pos, 10);
  }
  if (whole && pos != text.size()) throw BadNumber(text);

  if (mantissa == 0) return 0;
  const long bound = negative ? 32768 : 32767;
  long magnitude = mantissa;
  // A magnitude of 1 or more passes the bound within 16 steps, so a huge exponent ends quickly.
  for (long step = 0; magnitude <= bound && step < exponent; ++step) magnitude *= base;
  if (magnitude > bound) throw BadNumber(text, true);
  return static_cast<Integer>(negative ? -magnitude : magnitude);
}

template <class Number>
void write_right_justified(Output& out, Number value, int width) {
  char digits[24];
  const auto done = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int length = static_cast<int>(done - digits);
  for (int pad = length; pad < width; ++pad) out.put(" ");
  out.put(std::string_view(digits, length));
}

}  // namespace

Integer to_integer(std::string_view text) {
  if (const int value = plain_digits(text); value >= 0) return static_cast<Integer>(value);
  return read_number(text, false);
}

Integer to_whole_integer(std::string_view text) {
  if (const int value = plain_digits(text); value >= 0) return static_cast<Integer>(value);
  return read_number(text, true);
}

void write_integer(Output& out, Integer value, int width) {
  write_right_justified(out, value, width);
}

void write_integer(Output& out, std::uint64_t value, int width) {
  write_right_justified(out, value, width);
}

std::string integer_image(Integer value) {
  char digits[8];
  const auto done = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::string image = value < 0 ? "" : " ";
  image.append(digits, done);
  return image;
}

}  // namespace vorndal
