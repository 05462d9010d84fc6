#pragma once
// UTF-8 as the structured outputs need to know it: the table's bytes need not be UTF-8, and a name
// that is not is shown as Latin-1, byte for byte.

#include <string_view>

namespace vorndal {

/// True when `bytes` is well-formed UTF-8 as a whole: no stray or missing continuation bytes, no
/// overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

}  // namespace vorndal
