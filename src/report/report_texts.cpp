/*
 * Writes the fixed wording of the text report around its table: a preamble with the run's
 * settings, the two-line column heading for a named table, and a closing note, each block ending
 * in empty lines.
 */
#include "report/report_texts.h"

namespace vorndal {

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
  // The language changes only the third column, EXEC for Ada and PDIR otherwise.
  out_file.line(
      language == SourceLanguage::ada
          ? "FILE NAME            EXT   EXEC  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT "
          : "FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT ");
  // Heads the routine rows: SUBPROGRAM starts at position 3 like their names, and the first CMP
  // covers positions 17..19, the complexity field.
  out_file.line("  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %  ");
  out_file.empty_lines(1);
}

void write_closing_note(Output& out_file) {
  out_file.empty_lines(3);
  out_file.line("     [ Those files above without numeric output have no         ]");
  out_file.line("     [ subroutines with complexities at or above the threshold. ]");
  out_file.empty_lines(3);
}

}  // namespace vorndal
