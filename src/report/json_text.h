#pragma once
// JSON text for the run summary: strings from the table's own bytes, which need not be UTF-8.

#include <string>
#include <string_view>

namespace vorndal {

/// True when `bytes` is well-formed UTF-8 as a whole: no stray or missing continuation bytes, no
/// overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

/// Appends `bytes` to `json` as a JSON string, quotes included. Bytes that are UTF-8 as a whole are
/// taken as they are; any other text is taken byte for byte as Latin-1, so every byte converts.
/// '"', '\' and the control characters U+0000..U+001F are escaped.
void append_json_string(std::string& json, std::string_view bytes);

}  // namespace vorndal
