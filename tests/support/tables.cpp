/*
 * Builds table lines by setting a name at fixed positions and appending fixed figures, so a test
 * varies only what it cares about. Names are padded with blanks or cut to their width, which keeps
 * the later columns in place. The one-line builders end in CR LF, and `page_break` relies on that.
 */
#include "support/tables.h"

#include <algorithm>

namespace vorndal {

std::string heading() {
  return "FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT\r\n";
}

std::string row(std::string_view name, std::string_view complexity) {
  std::string line = "  " + std::string(name);
  line.resize(16, ' ');
  return line.append(complexity)
      .append("    3       9   12     14      2      3      19 11  16\r\n");
}

std::string source(std::string_view name) {
  std::string line(name);
  line.resize(21, ' ');
  return line + "c        3    64     90     12     20     122   9  16\r\n";
}

std::string row(std::string_view name, int complexity) {
  std::string line = "  " + std::string(name);
  line.resize(16, ' ');
  std::string field = std::to_string(complexity);
  // 14 becomes ` 14` and 7 becomes `  7`; a number of four characters gets no blanks and pushes
  // the later columns right.
  field.insert(0, 3 - std::min<std::size_t>(3, field.size()), ' ');
  return line + field + "   18      41   58     62      9     11      82 11  13\r\n";
}

std::string source(std::string_view file, std::string_view ext) {
  std::string line(file);
  line.resize(21, ' ');
  return line.append(ext).append("        4   118    164     21     37     222   9  17\r\n");
}

std::string totals() {
  return "  TOTALS        213  251     172  251    273     33     44     350\r\n";
}

std::string page_break(std::string line) {
  // Replaces the last two characters whatever they are, so the line must still have its CR LF.
  return line.replace(line.size() - 2, 2, "\f");
}

std::string rough_table() {
  return heading() + "\r\n" +
         "alpha                c        4   118    164     21     37     222   9  17" +
         std::string(60, '#') + "\r\n" +
         "  global/file     0    0       6   10     10      0      4      14  0  29\r\n" +
         row("zero_rt", "  0") + page_break(row("minus_rt", " -1")) + source("beta") +
         row("expo_rt", "2E1") + row("big_rt", "999") + row("small_rt", "  3") + totals() +
         source("gamma");
}

}  // namespace vorndal
