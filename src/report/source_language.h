#pragma once
// The language of the analysed sources, as the user chose it: it names the third column of the
// table's source-file lines in the text report, and every output records it.

#include <string_view>

namespace vorndal {

enum class SourceLanguage { c, ada };

/// "C" or "Ada", as the outputs name the language.
constexpr std::string_view language_name(SourceLanguage language) {
  return language == SourceLanguage::ada ? "Ada" : "C";
}

}  // namespace vorndal
