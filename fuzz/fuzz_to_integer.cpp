// to_integer against a slow evaluation of the same number grammar written another way: the
// grammar by regular expressions, the value with unbounded integers; and to_whole_integer, which
// gives the same number only where nothing follows it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "text/failure.h"
#include "text/integer_text.h"

namespace {

// An unbounded natural number, decimal limbs of four digits, least significant first.
struct Natural {
  std::vector<long> limbs;  // empty for zero

  void times_plus(long factor, long addend) {
    long carry = addend;
    for (long& limb : limbs) {
      const long v = limb * factor + carry;
      limb = v % 10000;
      carry = v / 10000;
    }
    while (carry > 0) {
      limbs.push_back(carry % 10000);
      carry /= 10000;
    }
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }
  bool zero() const { return limbs.empty(); }
  bool above(long bound) const {
    long value = 0;
    for (std::size_t i = limbs.size(); i-- > 0;) {
      value = value * 10000 + limbs[i];
      if (value > bound) return true;
    }
    return false;
  }
};

int value_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return c - 'A' + 10;
}

Natural natural(const std::string& digits, int base) {
  Natural n;
  for (const char c : digits) {
    if (c != '_') n.times_plus(base, value_of(c));
  }
  return n;
}

enum class Outcome { value, nothing, bad };

struct Expected {
  Outcome outcome;
  long value = 0;
  std::size_t trailing = 0;  // for a value: how many characters follow the number
};

Expected evaluate(const std::string& text) {
  static const std::regex blanks_only("^[ \\t]*$");
  static const std::regex numeral("^[ \\t]*([+-]?)([0-9](?:_[0-9]|[0-9])*)");
  static const std::regex based("^([#:])([0-9A-Za-z](?:_[0-9A-Za-z]|[0-9A-Za-z])*)");
  static const std::regex exponent("^[Ee]\\+?([0-9](?:_[0-9]|[0-9])*)");
  if (std::regex_match(text, blanks_only)) return {Outcome::nothing};
  std::smatch m;
  if (!std::regex_search(text, m, numeral)) return {Outcome::bad};
  const bool negative = m[1] == "-";
  std::string rest = m.suffix();
  Natural mantissa = natural(m[2], 10);
  long base = 10;
  if (!rest.empty() && rest[0] == '_') return {Outcome::bad};
  if (!rest.empty() && (rest[0] == '#' || rest[0] == ':')) {
    if (mantissa.above(16) || !mantissa.above(1)) return {Outcome::bad};
    base = mantissa.limbs[0];
    std::smatch b;
    if (!std::regex_search(rest, b, based)) return {Outcome::bad};
    for (const char c : b[2].str()) {
      if (c != '_' && value_of(c) >= base) return {Outcome::bad};
    }
    const std::string after = b.suffix();
    if (after.empty() || after[0] != b[1].str()[0]) return {Outcome::bad};
    mantissa = natural(b[2], static_cast<int>(base));
    rest = after.substr(1);
  }
  Natural power;  // the exponent, exactly
  if (!rest.empty() && (rest[0] == 'E' || rest[0] == 'e')) {
    std::smatch e;
    if (!std::regex_search(rest, e, exponent)) return {Outcome::bad};
    if (!e.suffix().str().empty() && e.suffix().str()[0] == '_') return {Outcome::bad};
    power = natural(e[1], 10);
    rest = e.suffix();
  }
  if (mantissa.zero()) return {Outcome::value, 0, rest.size()};
  const long bound = negative ? 32768 : 32767;
  if (mantissa.above(bound)) return {Outcome::bad};
  long value = 0;
  for (std::size_t i = mantissa.limbs.size(); i-- > 0;) value = value * 10000 + mantissa.limbs[i];
  // value >= 1 and base >= 2: multiply by the base as long as the exponent and the bound allow.
  while (!power.zero()) {
    value *= base;
    if (value > bound) return {Outcome::bad};
    power.times_plus(1, 0);
    // count the exponent down by one
    long borrow = 1;
    for (long& limb : power.limbs) {
      limb -= borrow;
      borrow = limb < 0;
      if (borrow) limb += 10000;
      if (!borrow) break;
    }
    while (!power.limbs.empty() && power.limbs.back() == 0) power.limbs.pop_back();
  }
  return {Outcome::value, negative ? -value : value, rest.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 200) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Expected expected = evaluate(text);
  try {
    const long got = vorndal::to_integer(text);
    if (expected.outcome != Outcome::value || got != expected.value) std::abort();
  } catch (const vorndal::NothingToRead&) {
    if (expected.outcome != Outcome::nothing) std::abort();
  } catch (const vorndal::BadNumber&) {
    if (expected.outcome != Outcome::bad) std::abort();
  }
  const bool whole_value = expected.outcome == Outcome::value && expected.trailing == 0;
  try {
    const long got = vorndal::to_whole_integer(text);
    if (!whole_value || got != expected.value) std::abort();
  } catch (const vorndal::NothingToRead&) {
    if (expected.outcome != Outcome::nothing) std::abort();
  } catch (const vorndal::BadNumber& bad) {
    if (whole_value || expected.outcome == Outcome::nothing) std::abort();
    // A number followed by anything is no number, never one out of range.
    if (expected.outcome == Outcome::value && bad.out_of_range()) std::abort();
  }
  return 0;
}
