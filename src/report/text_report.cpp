/*
 * Lays out the fixed parts of the text report through one writer, so the calls must come in the
 * order the parts stand on the page. `table_start` puts the preamble and then the table heading
 * before the scan's rows; the closing note and the profile follow at the table's end. The language
 * changes just the language line and the first column heading, where Ada has EXEC and C has PDIR.
 */
#include "report/text_report.h"

#include <string_view>

namespace vorndal {

namespace {

// Each label is 23 characters, as wide as "Complexity Range" with the spaces after it in the
// heading, so that the count's field starts under "Count". Label i stands beside `counters[i]`, so
// the order here must stay that of the profile's counters.
constexpr std::string_view range_labels[12] = {
    "   1 ... 5             ", "   6 ... 10            ", "  11 ... 15            ",
    "  16 ... 20            ", "  21 ... 25            ", "  26 ... 30            ",
    "  31 ... 35            ", "  36 ... 40            ", "  41 ... 45            ",
    "  46 ... 50            ", "  51 ... 100           ", " 101 .......           ",
};

// One body for both counter widths, so that the two `write_profile` overloads cannot drift apart
// in layout.
template <class Counter>
void write_any_profile(Output& out_file, const BasicComplexityProfile<Counter>& profile) {
  out_file.put("Complexity Profile:   ");
  write_integer(out_file, profile.module_count, 8);
  out_file.line(" Modules");
  out_file.empty_lines(1);
  out_file.line("Complexity Range       Count ");
  for (int i = 0; i < 12; ++i) {
    out_file.put(range_labels[i]);
    write_integer(out_file, profile.counters[i], 4);
    out_file.end_line();
  }
}

}  // namespace

void write_preamble(Output& out_file, SourceLanguage language, Integer threshold) {
  out_file.empty_lines(3);
  out_file.line(language == SourceLanguage::ada ? "Language assumed to be Ada"
                                                : "Language assumed to be C");
  out_file.put("Complexity threshold = ");
  out_file.line(integer_image(threshold));
  out_file.empty_lines(2);
}

void write_table_heading(Output& out_file, SourceLanguage language, std::string_view table_name) {
  out_file.empty_lines(1);
  out_file.put("         Threshold Data Table for Files in:  ");
  out_file.line(table_name);
  out_file.empty_lines(1);
  out_file.line(
      language == SourceLanguage::ada
          ? "FILE NAME            EXT   EXEC  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT "
          : "FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT ");
  out_file.line("  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %  ");
  out_file.empty_lines(1);
}

void write_closing_note(Output& out_file) {
  out_file.empty_lines(3);
  out_file.line("     [ Those files above without numeric output have no         ]");
  out_file.line("     [ subroutines with complexities at or above the threshold. ]");
  out_file.empty_lines(3);
}

void write_profile(Output& out_file, const ComplexityProfile& profile) {
  write_any_profile(out_file, profile);
}

void write_profile(Output& out_file, const WideComplexityProfile& profile) {
  write_any_profile(out_file, profile);
}

void TextReport::table_start() {
  write_preamble(out_file_, language_, threshold_);
  write_table_heading(out_file_, language_, table_name_);
}

}  // namespace vorndal
