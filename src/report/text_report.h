#pragma once
// The fixed texts of the report and the layout around the filtered table:
//   preamble       3 empty lines, language line, threshold line, 2 empty lines
//   heading block  empty line, title line, empty line, two column headings, empty line
//   body           source-file lines and selected routine rows (the table scan)
//   closing note   3 empty lines, 2 note lines, 3 empty lines
//   profile        the complexity profile section
// Every routine starts at the beginning of a line and leaves the report at the beginning of one.

#include <string_view>

#include "filter/profile.h"
#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// The language of the analysed sources; it names the third column of source-file lines.
enum class SourceLanguage { c, ada };

/// The preamble: which language and threshold this report was made with.
void write_preamble(Output& out_file, SourceLanguage language, Integer threshold);

/// The heading block, naming the table file as typed and the columns in the variant of `language`.
void write_table_heading(Output& out_file, SourceLanguage language, std::string_view table_name);

/// The note that follows the body, explaining source-file lines with no routine rows beneath.
void write_closing_note(Output& out_file);

/// Writes the profile section: the routine count, an empty line, the range heading and the twelve
/// range rows.
void write_profile(Output& out_file, const ComplexityProfile& profile);

}  // namespace vorndal
