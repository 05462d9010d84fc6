#pragma once
// Letter case as the tool's names and option values know it: only 'a'..'z' and 'A'..'Z', byte by
// byte, whatever the locale.

#include <algorithm>
#include <string>
#include <string_view>

namespace vorndal {

/// `c` upper-cased when it is one of 'a'..'z'; any other byte unchanged.
inline char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// `text` with 'a'..'z' upper-cased; nothing else changes.
inline std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

/// True when `a` and `b` differ at most in the letter case of 'a'..'z'.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace vorndal
