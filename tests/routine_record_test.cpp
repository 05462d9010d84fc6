// Routine and source-file records: the name parts of a source-file line, the numbers of a routine
// row's columns, and a row's record under the source-file line above it.

#include "report/routine_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

namespace vorndal {
namespace {

// The line is cut at fixed byte positions, not at blanks: bytes 1..21 are the name and the
// extension starts at 22, so "a_name_of_21_letters_hpp" splits although no blank stands between. A
// byte such as \xe7 takes one position. A line that ends before position 22, like the title line,
// gives an empty extension and no error.
TEST(RoutineRecord, SourceFileNameParts) {
  const struct {
    const char* what;
    std::string line;
    SourceFileName name;
  } cases[] = {
      {.what = "a full line",
       .line = "parser               c        4   118    164     21     37     222   9  17",
       .name = {.file = "parser", .ext = "c"}},
      {.what = "a name that fills positions 1..21, an extension of three",
       .line = "a_name_of_21_letters_hpp      4",
       .name = {.file = "a_name_of_21_letters_", .ext = "hpp"}},
      {.what = "blanks inside a part are kept, trailing ones dropped",
       .line = "my file              c h  ",
       .name = {.file = "my file", .ext = "c h"}},
      {.what = "a line that ends in the extension's field",
       .line = "lexer                a",
       .name = {.file = "lexer", .ext = "a"}},
      {.what = "only spaces are trailing blanks: a tab stays",
       .line = "lexer\t               c\t",
       .name = {.file = "lexer\t", .ext = "c\t"}},
      {.what = "a title line, shorter than the name's field",
       .line = "\ttabbed title",
       .name = {.file = "\ttabbed title", .ext = ""}},
      {.what = "bytes that are not UTF-8 stay as they are",
       .line = "fran\xe7ois             \xe9 ",
       .name = {.file = "fran\xe7ois", .ext = "\xe9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(source_file_name(c.line), c.name);
  }
}

// A field is a number when it consists of optional blanks or tabs, an optional sign and digits up
// to its very end, and the value fits 64 bits. The other fields here give nullopt and not 0, so an
// empty field stays distinct from one that holds "-0".
TEST(RoutineRecord, ColumnNumbers) {
  // Written this way because C++ has no negative literals: 9223372036854775808 would be read
  // first, and that does not fit std::int64_t.
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const struct {
    std::string field;
    std::optional<std::int64_t> number;
  } cases[] = {
      {.field = "  14", .number = 14},
      {.field = "14", .number = 14},
      {.field = " \t 9", .number = 9},
      {.field = "  -5", .number = -5},
      {.field = "  +7", .number = 7},
      {.field = "  -0", .number = 0},
      {.field = "007", .number = 7},
      {.field = "-9223372036854775808", .number = lowest},
      {.field = "9223372036854775808", .number = std::nullopt},  // past the largest
      {.field = "", .number = std::nullopt},
      {.field = "   ", .number = std::nullopt},
      {.field = " 14 ", .number = std::nullopt},  // not right-aligned
      {.field = " 1 4", .number = std::nullopt},
      {.field = " - 5", .number = std::nullopt},
      {.field = "  +-5", .number = std::nullopt},
      {.field = "  -+5", .number = std::nullopt},
      {.field = "   -", .number = std::nullopt},
      {.field = "2E2", .number = std::nullopt},
      {.field = "1_0", .number = std::nullopt},
      {.field = "12x", .number = std::nullopt},
      {.field = "  %", .number = std::nullopt},
  };
  for (const auto& c : cases) {
    // The quotes make blanks at either end of the field visible in a failure message.
    SCOPED_TRACE("'" + c.field + "'");
    EXPECT_EQ(column_number(c.field), c.number);
  }
}

// A routine row: the name field (positions 1..16) and each column's text right-aligned in its
// field, blank-filled to 75 positions.
std::string routine_row(const std::string& name,
                        const std::array<std::string, column_count>& texts) {
  // The widths add up to 57, so after the 16 positions of the name the columns take 17..73, and
  // the last two of the 75 stay blank.
  constexpr std::array<std::size_t, column_count> widths = {3, 5, 8, 5, 7, 7, 7, 8, 3, 4};
  std::string row = "  " + name;
  // Pads a short name, and would cut one of more than 14 letters, since two blanks stand before
  // it. A name of exactly 14 leaves no blank before the first column.
  row.resize(16, ' ');
  for (std::size_t i = 0; i < column_count; ++i) {
    // std::min keeps the unsigned subtraction from wrapping when a text is wider than its field;
    // such a text is added whole and shifts the columns after it. "18" in the field of 5 gets 5 -
    // 2 = 3 blanks.
    row += std::string(widths[i] - std::min(widths[i], texts[i].size()), ' ') + texts[i];
  }
  row.resize(75, ' ');
  return row;
}

TEST(RoutineRecord, FromRoutineRow) {
  using Columns = std::array<std::optional<std::int64_t>, column_count>;
  const SourceFileName parser{.file = "parser", .ext = "c"};
  const struct {
    const char* what;
    std::string row;
    // Handed in beside the row and not taken from the columns: for "2E2" the complexity is 200,
    // while the first column is nullopt because the text is no whole number.
    Integer complexity;
    // The source-file line above the row. Without one, the record's file and ext must be nullopt,
    // not empty strings.
    std::optional<SourceFileName> latest;
    RoutineRecord record;
  } cases[] = {
      {.what = "a full row under a source-file line",
       .row = "  parse_expr     14   18      41   58     62      9     11      82 11  13  ",
       .complexity = 14,
       .latest = parser,
       .record = {.line = 7,
                  .file = "parser",
                  .ext = "c",
                  .routine = "parse_expr",
                  .complexity = 14,
                  .columns = Columns{14, 18, 41, 58, 62, 9, 11, 82, 11, 13}}},
      {.what = "no source-file line above it; widest numbers in every field",
       .row = routine_row("first_one", {"999", "99999", "12345678", "99999", "9999999", "9999999",
                                        "1234567", "99999999", "123", "9999"}),
       .complexity = 999,
       .latest = std::nullopt,
       .record = {.line = 7,
                  .file = std::nullopt,
                  .ext = std::nullopt,
                  .routine = "first_one",
                  .complexity = 999,
                  .columns = Columns{999, 99999, 12345678, 99999, 9999999, 9999999, 1234567,
                                     99999999, 123, 9999}}},
      {.what = "a name of 14 letters; fields that are no whole number, one the scan reads",
       .row = routine_row("abcdefghijklmn",
                          {"2E2", "18", "4x", "+58", "6 2", "-9", "", "82 ", "11", "-"}),
       .complexity = 200,
       .latest = parser,
       .record = {.line = 7,
                  .file = "parser",
                  .ext = "c",
                  .routine = "abcdefghijklmn",
                  .complexity = 200,
                  .columns = Columns{std::nullopt, 18, std::nullopt, 58, std::nullopt, -9,
                                     std::nullopt, std::nullopt, 11, std::nullopt}}},
      {.what = "a row given short: the field it does not fill ends in a blank",
       .row = routine_row("short_row", {"5", "6", "7", "8", "9", "1", "2", "3", "4", "5 "})
                  .substr(0, 72),
       .complexity = 5,
       .latest = parser,
       .record = {.line = 7,
                  .file = "parser",
                  .ext = "c",
                  .routine = "short_row",
                  .complexity = 5,
                  .columns = Columns{5, 6, 7, 8, 9, 1, 2, 3, 4, std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The 7 is an arbitrary line number that must come back in the record. The short row shows the
    // positions at work: cut to 72, it holds the digit 5 at position 72 and lacks 73, the end of
    // the last field. The missing position counts as a blank behind the digit, so that column is
    // nullopt.
    EXPECT_EQ(routine_record(7, c.row, c.complexity, c.latest), c.record);
  }
}

}  // namespace
}  // namespace vorndal
