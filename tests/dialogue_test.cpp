// The tool as its users meet it: the dialogue, the file-name rules, where the report goes, what
// every ending leaves on disk, and the exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "support/fixtures.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

// Runs the tool in scratch directories with prepared files and answers, then compares its exit
// status, its console text and the files it leaves. Most situations are rows of one table, which
// run_case plays out one at a time: put the files, run, compare the transcript, inspect the files.
// The tests after it need something a row cannot express, such as links, pipes, a full disk, a
// console that fails, or a time limit. The fixture table read here is the usual input, and the
// tests measure reports against pieces or the whole of the fixture report.
const std::string table = fixture("EXAMPLE.TBL");
// The line ends are part of these constants, so a match also proves that the report ends the line
// with CR LF straight after the language name.
const std::string language_c = "Language assumed to be C\r\n";
const std::string language_ada = "Language assumed to be Ada\r\n";

// What a file holds after a run.
struct After {
  // `empty` and `absent` are different outcomes: a run refused at the threshold has already
  // created its report and leaves it with 0 bytes, while a run refused at the table leaves none.
  // `unchanged` compares with the bytes the same case put there, so its name has to be a key of
  // the case's `files`.
  enum Kind { absent, empty, unchanged, holds, exactly } kind;
  std::string text = "";  // for `holds`: a piece of the file's bytes; for `exactly`: all of them
};

// One run of the tool and what it should leave. The fields are filled by designated initializers,
// which C++ requires in the order of declaration, so a new field has to go where the existing rows
// still compile.
struct DialogueCase {
  const char* what;
  std::map<std::string, std::string> files = {};  // before the run
  // One line a question: table, report, threshold, language. An answer line is cut at 100
  // characters and the rest serves the next question: "10" and 98 spaces make 100, so the "Ada"
  // behind them is taken as the language and the line "C" is not needed. When the table is on
  // standard input, its bytes follow the last answer.
  std::string answers;
  // Directories to look for the table in, separated by semicolons or colons, with empty elements
  // passed over. The directory, a slash and the name count together against the limit of 64: 58 +
  // 1 + 5 is 64 and is found, 60 + 1 + 5 is 66 and is not.
  std::string path_variable = "";
  // Such a row is skipped where the file system cannot keep the two files apart.
  bool needs_letter_case = false;  // two files whose names differ only in letter case
  // The question whose answer is refused counts too, so a bad threshold gives 3. A 4 can still go
  // with status 2, when the language answer is missing or the table turns out to be bad while it
  // is being filtered.
  int asked;                       // questions shown
  int status;                      // 0 complete, 2 failure message shown
  std::map<std::string, After> after = {};
};

// This name and the next lie on either side of the limit: 61 + 4 is refused as a table and as a
// report, 60 + 4 is accepted as both.
const std::string long_name = std::string(61, 'L') + ".TBL";     // 65 characters
const std::string longest_name = std::string(60, 'L') + ".TBL";  // 64 characters
// A PATH directory whose joined name "<directory>/T.TBL" is exactly 64 characters.
const std::string longest_directory(58, 'd');

// The temporary report's name with counter `counter`, 0..99.
std::string temporary_name(int counter) {
  // The zero keeps the counter at two digits: 7 gives "TEMP07$$.$$$" and 42 gives "TEMP42$$.$$$".
  // A counter of 100 or more would give a name of another length.
  return "TEMP" + std::string(counter < 10 ? "0" : "") + std::to_string(counter) + "$$.$$$";
}
// The table and the first `count` temporary report names, each taken by someone's report.
std::map<std::string, std::string> temporary_names_taken(int count) {
  // The table is included because the runs that use these files still have to get past the first
  // question.
  std::map<std::string, std::string> files = {{"T.TBL", table}};
  for (int i = 0; i < count; ++i) {
    // Each file gets its own text, so a report written over one of them, or two of them exchanged,
    // would show. A count of 99 fills 0 to 98 and leaves only TEMP99 free; a count of 100 leaves
    // none.
    files[temporary_name(i)] = "someone's report " + std::to_string(i);
  }
  return files;
}

// A refused answer ends the run at its question, which fixes both `asked` and the state of the
// report. Based thresholds are worked out: 16#1F# is 1 * 16 + 15 = 31, and 2:1: is 1. An exponent
// counts as well, so 32767E1 is 327670 and too large. "ada", "Ada" and "A" choose Ada; "x", an
// empty line and "Ada" behind a space fall back to C. Device names are refused as reports in any
// letter case, yet "sti:" is accepted as the table.
const DialogueCase dialogue_cases[] = {
    {.what = "missing table",
     .answers = "NOPE.TBL\nR.RPT\n10\nC\n",
     .asked = 1,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::absent}}}},
    {.what = "threshold -1",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n-1\nC\n",
     .asked = 3,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::empty}}}},
    {.what = "threshold abc",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\nabc\nC\n",
     .asked = 3,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::empty}}}},
    {.what = "threshold the largest number times ten",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n32767E1\nC\n",
     .asked = 3,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::empty}}}},
    {.what = "threshold empty",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n\nC\n",
     .asked = 3,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::empty}}}},
    {.what = "threshold then a word",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n20 words\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Complexity threshold =  20\r\n"}}}},
    {.what = "based threshold",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n16#1F#\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Complexity threshold =  31\r\n"}}}},
    {.what = "shortest based threshold",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n2:1:\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Complexity threshold =  1\r\n"}}}},
    {.what = "ada",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nada\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_ada}}}},
    {.what = "Ada",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nAda\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_ada}}}},
    {.what = "A",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nA\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_ada}}}},
    {.what = "c",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nc\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_c}}}},
    {.what = "x",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nx\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_c}}}},
    {.what = "space then Ada",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\n Ada\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_c}}}},
    {.what = "no language",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\n\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_c}}}},
    {.what = "report differs in case",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nt.tbl\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"T.TBL", {.kind = After::unchanged}}}},
    {.what = "report differs in spaces",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\n T. TBL \n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"T.TBL", {.kind = After::unchanged}}}},
    {.what = "report through ./",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\n./T.TBL\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"T.TBL", {.kind = After::unchanged}}}},
    {.what = "report named as the table, another file of that spelling beside it",
     .files = {{"a.tbl", table}, {"A.TBL", "another file"}},
     .answers = "a.tbl\nA.TBL\n10\nC\n",
     .needs_letter_case = true,
     .asked = 2,
     .status = 2,
     .after = {{"A.TBL", {.kind = After::unchanged}}, {"a.tbl", {.kind = After::unchanged}}}},
    {.what = "table name of 65",
     .files = {{long_name, table}},
     .answers = long_name + "\nR.RPT\n10\nC\n",
     .asked = 1,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::absent}}}},
    {.what = "report name of 65",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\n" + long_name + "\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{long_name, {.kind = After::absent}}}},
    {.what = "table name of 64",
     .files = {{longest_name, table}},
     .answers = longest_name + "\nR.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "report name of 64",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\n" + longest_name + "\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{longest_name, {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "spaces only as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\n   \n10\nC\n",
     .asked = 2,
     .status = 2},
    {.what = "forbidden character",
     .files = {{"T+.TBL", table}},
     .answers = "T+.TBL\nR.RPT\n10\nC\n",
     .asked = 1,
     .status = 2},
    {.what = "answers run out",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\n",
     .asked = 4,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::empty}}}},
    {.what = "no answers at all",
     .files = {{"T.TBL", table}},
     .answers = "",
     .asked = 1,
     .status = 2},
    {.what = "answer over 100 characters",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10" + std::string(98, ' ') + "Ada\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = language_ada}}}},
    {.what = "table typed in lower case",
     .files = {{"T.TBL", table}},
     .answers = "t.tbl\nR.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Files in:  t.tbl\r\n"}}}},
    {.what = "last letter typed in lower case",
     .files = {{"Z.TBL", table}},
     .answers = "z.tbl\nR.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Files in:  z.tbl\r\n"}}}},
    {.what = "first letter typed in lower case",
     .files = {{"A.TBL", table}},
     .answers = "a.tbl\nR.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Files in:  a.tbl\r\n"}}}},
    {.what = "table name typed with spaces",
     .files = {{"T.TBL", table}},
     .answers = " T .TBL\nR.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Files in:   T .TBL\r\n"}}}},
    {.what = "exact spelling wins",
     .files = {{"a.tbl", table}, {"A.TBL", "other"}},
     .answers = "a.tbl\nR.RPT\n10\nC\n",
     .needs_letter_case = true,
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "two spellings, neither exact",
     .files = {{"a.tbl", table}, {"A.TBL", table}},
     .answers = "A.tbl\nR.RPT\n10\nC\n",
     .needs_letter_case = true,
     .asked = 1,
     .status = 2},
    {.what = "report under its typed spelling",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nMy.Rpt\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"My.Rpt", {.kind = After::holds, .text = "parse_expr"}},
               {"MY.RPT", {.kind = After::absent}}}},
    {.what = "report replaces its other spelling",
     .files = {{"T.TBL", table}, {"MY.RPT", "old"}},
     .answers = "T.TBL\nmy.rpt\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"MY.RPT", {.kind = After::holds, .text = "parse_expr"}},
               {"my.rpt", {.kind = After::absent}}}},
    {.what = "a longer old report leaves nothing of its tail",
     .files = {{"EXAMPLE.TBL", table},
               {"EXAMPLE.RPT", fixture("EXAMPLE.RPT") + "the tail of an older, longer report"}},
     .answers = "EXAMPLE.TBL\nEXAMPLE.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"EXAMPLE.RPT", {.kind = After::exactly, .text = fixture("EXAMPLE.RPT")}}}},
    {.what = "table is a directory",
     .files = {{"D/x", ""}},
     .answers = "D\nR.RPT\n10\nC\n",
     .asked = 1,
     .status = 2},
    {.what = "table along PATH",
     .files = {{"lib/T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nC\n",
     .path_variable = "nowhere;lib",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Files in:  T.TBL\r\n"}}}},
    {.what = "PATH separated by colons alone",
     .files = {{"lib/T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nC\n",
     .path_variable = "nowhere:lib",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "PATH with colons and empty elements",
     .files = {{"lib/T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nC\n",
     .path_variable = "::nowhere:;lib/",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "PATH directory passed over for a directory",
     .files = {{"a/T.TBL/x", ""}, {"b/T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nC\n",
     .path_variable = "a;b",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "PATH joined name over 64",
     .files = {{std::string(60, 'd') + "/T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nC\n",
     .path_variable = std::string(60, 'd'),
     .asked = 1,
     .status = 2},
    {.what = "PATH joined name of 64",
     .files = {{longest_directory + "/T.TBL", table}},
     .answers = "T.TBL\nR.RPT\n10\nC\n",
     .path_variable = longest_directory,
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "parse_expr"}}}},
    {.what = "report of the typed name here is not the table found along PATH",
     .files = {{"lib/T.TBL", table}},
     .answers = "T.TBL\nT.TBL\n10\nC\n",
     .path_variable = "lib",
     .asked = 4,
     .status = 0,
     .after = {{"T.TBL", {.kind = After::holds, .text = "parse_expr"}},
               {"lib/T.TBL", {.kind = After::unchanged}}}},
    {.what = "report named as the table found along PATH",
     .files = {{"lib/T.TBL", table}},
     .answers = "T.TBL\nlib/t.tbl\n10\nC\n",
     .path_variable = "lib",
     .asked = 2,
     .status = 2,
     .after = {{"lib/T.TBL", {.kind = After::unchanged}}}},
    {.what = "the last temporary report name free",
     .files = temporary_names_taken(99),
     .answers = "T.TBL\n\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{temporary_name(0), {.kind = After::unchanged}},
               {temporary_name(98), {.kind = After::unchanged}},
               {temporary_name(99), {.kind = After::absent}}}},
    {.what = "device names as table",
     .files = {{"T.TBL", table}},
     .answers = "AUX:\nR.RPT\n10\nC\n",
     .asked = 1,
     .status = 2},
    {.what = "device names as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\ncon:\n10\nC\n",
     .asked = 2,
     .status = 2},
    {.what = "AUX: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nAUX:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"AUX:", {.kind = After::absent}}}},
    {.what = "lst: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nlst:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"lst:", {.kind = After::absent}}, {"LST:", {.kind = After::absent}}}},
    {.what = "Sto: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nSto:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"Sto:", {.kind = After::absent}}, {"STO:", {.kind = After::absent}}}},
    {.what = "eRR: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\neRR:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"eRR:", {.kind = After::absent}}, {"ERR:", {.kind = After::absent}}}},
    {.what = "CON: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nCON:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"CON:", {.kind = After::absent}}}},
    {.what = "kbd: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nkbd:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"kbd:", {.kind = After::absent}}, {"KBD:", {.kind = After::absent}}}},
    {.what = "sTi: as report",
     .files = {{"T.TBL", table}},
     .answers = "T.TBL\nsTi:\n10\nC\n",
     .asked = 2,
     .status = 2,
     .after = {{"sTi:", {.kind = After::absent}}, {"STI:", {.kind = After::absent}}}},
    {.what = "table on standard input",
     .answers = "sti:\nR.RPT\n10\nC\n" + table,
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT", {.kind = After::holds, .text = "Files in:  sti:\r\n"}}}},
    {.what = "bad complexity field keeps what was written",
     .files = {{"T.TBL", "src   c\r\n  averylongname_x59 12\r\nlater c\r\n"}},
     .answers = "T.TBL\nR.RPT\n0\nC\n",
     .asked = 4,
     .status = 2,
     .after = {{"R.RPT", {.kind = After::holds, .text = "LINES  %   %  \r\n\r\nsrc   c\r\n"}}}},
    {.what = "report over the standard input that holds the table",
     .answers = "STI:\n/dev/stdin\n10\nC\n" + table,
     .asked = 2,
     .status = 2},
    {.what = "empty table on standard input",
     .answers = "STI:\nR.RPT\n10\nC\n",
     .asked = 4,
     .status = 0,
     .after = {{"R.RPT",
                {.kind = After::holds, .text = "Complexity Profile:          0 Modules\r\n"}}}},
};

// One row; a fatal assertion ends the row alone, not the rows after it.
void run_case(const DialogueCase& c) {
  // A new directory for each row, so a file left by one row cannot meet the `absent` or
  // `unchanged` checks of another.
  ScratchDir dir;
  // Where letter case is not distinguished, a.tbl and A.TBL would be one file and the second put
  // would overwrite the first. The row then returns without checking anything and counts as
  // passed.
  if (c.needs_letter_case && !distinguishes_letter_case(dir)) return;
  for (const auto& [name, bytes] : c.files) dir.put(name, bytes);
  const RunResult result = run_tool(dir, {.input = c.answers, .path_variable = c.path_variable});
  EXPECT_EQ(result.status, c.status);
  // The whole console text is compared, so one question too many, or a failure message missing or
  // uncalled for, fails the row even when the status is right.
  EXPECT_EQ(result.console, transcript(c.asked, c.status == 2));
  // Failures are told on the console, as part of the transcript; the error stream has to stay
  // empty in failing rows too.
  EXPECT_EQ(result.errors, "");
  // Only the files a row names are looked at. Anything else the run leaves behind goes unnoticed
  // here; the tests of temporary reports compare the whole directory for that reason.
  for (const auto& [name, expected] : c.after) {
    SCOPED_TRACE(name);
    const std::optional<std::string> bytes = dir.get(name);
    switch (expected.kind) {
      case After::absent:
        EXPECT_FALSE(bytes.has_value());
        break;
      case After::empty:
        // An optional without a value is not equal to "", so this also requires the file to exist.
        // A report that was never created fails here.
        EXPECT_EQ(bytes, "");
        break;
      case After::unchanged:
        // at() throws when the row expects `unchanged` of a file it never put there, so a mistake
        // in the table shows up as a failure.
        EXPECT_EQ(bytes, c.files.at(name));
        break;
      case After::holds:
        // Fatal, because the next line dereferences the optional. It leaves run_case only, and the
        // loop over the rows goes on.
        ASSERT_TRUE(bytes.has_value());
        EXPECT_NE(bytes->find(expected.text), std::string::npos);
        break;
      case After::exactly:
        // Equality rather than a search, so bytes of a longer old report left behind the new one
        // would fail.
        EXPECT_EQ(bytes, expected.text);
        break;
    }
  }
}

TEST(Dialogue, AnswersAndFileNames) {
  for (const DialogueCase& c : dialogue_cases) {
    // Names the row in each failure message; without it the rows could not be told apart, since
    // they share the checks in run_case.
    SCOPED_TRACE(c.what);
    run_case(c);
  }
}

TEST(Dialogue, WorkedExampleIsByteExact) {
  ScratchDir dir;
  dir.put("EXAMPLE.TBL", table);
  // These answers end in CR LF, while the table's rows end theirs in LF alone. The CR must not
  // become part of a name, or neither file would be found under the name asked for below.
  const RunResult result = run_tool(dir, {.input = "EXAMPLE.TBL\r\nEXAMPLE.RPT\r\n10\r\nC\r\n"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, transcript(4, false));
  EXPECT_EQ(dir.get("EXAMPLE.RPT"), fixture("EXAMPLE.RPT"));
  // The input table must come through a complete run untouched.
  EXPECT_EQ(dir.get("EXAMPLE.TBL"), table);
}

TEST(Dialogue, AdaVariantDiffersInTwoLines) {
  ScratchDir dir;
  dir.put("EXAMPLE.TBL", table);
  // Fatal, since a run that failed would leave no complete report worth comparing.
  ASSERT_EQ(run_tool(dir, {.input = "EXAMPLE.TBL\nEXAMPLE.RPT\n10\nAda\n"}).status, 0);
  std::string expected = fixture("EXAMPLE.RPT");
  // The expected report is derived from the C one. The language line is replaced whole, with its
  // line end, because the two lines differ in length. Should the fixture lose the line, find gives
  // npos and replace throws instead of quietly changing nothing.
  expected.replace(expected.find(language_c), language_c.size(), language_ada);
  // 10 is the length of "EXT   PDIR", three letters, three spaces and four letters. The
  // replacement is just as long, so the columns after it do not move.
  expected.replace(expected.find("EXT   PDIR"), 10, "EXT   EXEC");
  EXPECT_EQ(dir.get("EXAMPLE.RPT"), expected);
}

// A report that is the table under another name (a link, an absolute path) is refused before
// anything is emptied.
TEST(Dialogue, ReportNeverReplacesTheTable) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  // The link's target is relative and is resolved from the directory the link is in, so it leads
  // to the table beside it.
  ASSERT_EQ(::symlink("T.TBL", (dir.path() / "SOFT.RPT").c_str()), 0);
  // A hard link has no target to follow: both names belong to one file, and only the identity of
  // the file, not its path, shows that they are the same.
  ASSERT_EQ(::link((dir.path() / "T.TBL").c_str(), (dir.path() / "HARD.RPT").c_str()), 0);
  // The three reports share one directory. That works because each run is meant to leave the table
  // as it was; if one damaged it, the later ones would start from the damaged table.
  for (const std::string& report :
       {std::string("SOFT.RPT"), std::string("HARD.RPT"), (dir.path() / "T.TBL").string()}) {
    SCOPED_TRACE(report);
    const RunResult result = run_tool(dir, {.input = "T.TBL\n" + report + "\n10\nC\n"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.console, transcript(2, true));
    // Had the report been opened for writing before the comparison, the table would be empty by
    // now, whatever the status said.
    EXPECT_EQ(dir.get("T.TBL"), table);
  }
}

// With the answers redirected from a file, a report that is that file (by its name or through a
// link) is refused at the second answer, before the file is emptied.
TEST(Dialogue, ReportNeverReplacesTheAnswersFile) {
  const std::string answers_name = "ANSWERS.TXT";
  // The second spelling differs from the file's name only in letter case and still has to be taken
  // for the existing file, as report names are in the table of cases.
  for (const std::string report : {"ANSWERS.TXT", "answers.txt", "LINK.TXT"}) {
    SCOPED_TRACE(report);
    // The directory is made inside the loop because the answers file contains the report's name
    // and so differs from one turn to the next.
    ScratchDir dir;
    dir.put("T.TBL", table);
    const std::string answers = "T.TBL\n" + report + "\n10\nC\n";
    dir.put(answers_name, answers);
    ASSERT_EQ(::symlink(answers_name.c_str(), (dir.path() / "LINK.TXT").c_str()), 0);
    // The answers file itself is the tool's standard input here. Emptying it would destroy the
    // answers still to be read, the threshold and the language.
    const RunResult result = run_tool(dir, {.arguments = {}, .input_file = answers_name});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.console, transcript(2, true));
    EXPECT_EQ(dir.get(answers_name), answers);
    EXPECT_EQ(dir.get("T.TBL"), table);
  }
}

TEST(Dialogue, TemporaryReportLeavesOthersAlone) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  // This is the name for counter 0, so the tool has to settle on another number. The next one has
  // letters where the counter belongs and can never be the tool's own name, but a removal by
  // pattern would take it along.
  dir.put("TEMP00$$.$$$", "someone's");
  dir.put("TEMPAB$$.$$$", "another's");
  // The first threshold lets the run complete, the second ends it at the third question. The
  // temporary report has to be gone after both.
  for (const char* threshold : {"10", "abc"}) {
    SCOPED_TRACE(threshold);
    const RunResult result =
        run_tool(dir, {.input = "T.TBL\n\n" + std::string(threshold) + "\nC\n"});
    // The conversion to std::string makes this a comparison of characters; two const char pointers
    // would be compared by address.
    EXPECT_EQ(result.status, std::string(threshold) == "10" ? 0 : 2);
    const std::map<std::string, std::string> expected = {
        {"T.TBL", table}, {"TEMP00$$.$$$", "someone's"}, {"TEMPAB$$.$$$", "another's"}};
    // The whole directory is compared, so a temporary report left behind under any name fails the
    // test, as does a change to the other two files.
    EXPECT_EQ(dir.files(), expected);
  }
}

TEST(Dialogue, ReportOnAFullDisk) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  // On Linux /dev/full can be opened but refuses each write for lack of space. The report is
  // therefore accepted at the second question and the failure comes only after all 4 have been
  // answered.
  const RunResult result = run_tool(dir, {.input = "T.TBL\n/dev/full\n10\nC\n"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.console, transcript(4, true));
  EXPECT_EQ(dir.get("T.TBL"), table);
}

TEST(Dialogue, ConsoleThatCannotBeWritten) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  // Both consoles can share the directory, since neither run is to get as far as creating a file.
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends a process, so status
  // 2 shows that the tool handles the failed write itself.
  for (const Console console : {Console::full_disk, Console::closed_pipe}) {
    const RunResult result = run_tool(dir, {.input = "T.TBL\nR.RPT\n10\nC\n", .console = console});
    EXPECT_EQ(result.status, 2) << "no signal ends the tool";
    EXPECT_EQ(result.errors, "");
    EXPECT_FALSE(dir.get("R.RPT").has_value()) << "the banner failed before any question";
  }
}

// A named pipe as the report with nobody to read it: refused at once rather than waited on.
TEST(Dialogue, ReportPipeWithoutAReader) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  // An ordinary open of a named pipe for writing waits until somebody opens it for reading, and
  // nobody does here.
  ASSERT_EQ(::mkfifo((dir.path() / "R.RPT").c_str(), 0644), 0);
  // Started separately from being waited for, so that a tool stuck in the open makes the test fail
  // after a time limit instead of hanging the whole run.
  StartedTool tool(dir, {.input = "T.TBL\nR.RPT\n10\nC\n"});
  // No value means that the tool had not ended within 10 seconds.
  const std::optional<RunResult> result = tool.finish(std::chrono::seconds(10));
  ASSERT_TRUE(result.has_value()) << "the tool waits for a reader";
  EXPECT_EQ(result->status, 2);
  // Two questions and the failure message: the pipe is refused as soon as it is named, before the
  // threshold is asked for.
  EXPECT_EQ(result->console, transcript(2, true));
  EXPECT_EQ(result->errors, "");
}

TEST(Dialogue, EveryTemporaryNameTaken) {
  ScratchDir dir;
  // A count of 100 takes each counter from 0 to 99, one more than the row that leaves TEMP99 free
  // and succeeds.
  const std::map<std::string, std::string> before = temporary_names_taken(100);
  for (const auto& [name, bytes] : before) dir.put(name, bytes);
  const RunResult result = run_tool(dir, {.input = "T.TBL\n\n10\nC\n"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.console, transcript(2, true));
  EXPECT_EQ(result.errors, "");
  // The comparison covers the table and all 100 reports, each with its own text, and would also
  // show an extra file.
  EXPECT_EQ(dir.files(), before) << "none of them replaced or removed";
}

// What the command line refuses or warns of, the dialogue reads as it always has: a file without
// a column heading line is a table, an empty one too, and nothing after the stop line is read or
// told of. The report around the body is the worked example's.
TEST(Dialogue, ReadsEveryTableAsItAlwaysHas) {
  const std::string example_report = fixture("EXAMPLE.RPT");
  // These three positions cut the example report into the part before its first body line, the
  // body itself, the note after the body, and the profile. Only the outer part and the note are
  // reused, so the fixture has to keep these pieces in this order.
  const std::size_t body = example_report.find("parser ");
  const std::size_t note = example_report.rfind("     [ Those") - 6;
  const std::size_t profile = example_report.find("Complexity Profile:");
  // Neither of the first two tables has a routine to count, so the profile taken from the example
  // is replaced by one that shows 0 modules and a 0 in each range.
  std::string no_routines =
      "Complexity Profile:          0 Modules\r\n\r\nComplexity Range       Count \r\n";
  for (const char* range : {"   1 ... 5", "   6 ... 10", "  11 ... 15", "  16 ... 20",
                            "  21 ... 25", "  26 ... 30", "  31 ... 35", "  36 ... 40",
                            "  41 ... 45", "  46 ... 50", "  51 ... 100", " 101 ......."}) {
    std::string label = range;
    // Pads each label to 23 characters so that the counts line up. The longest label has 12, so
    // nothing is cut off.
    label.resize(23, ' ');
    no_routines += label + "   0\r\n";
  }
  // Puts the given body lines between the example's opening part and its note, and ends with the
  // empty profile. An empty string makes the note follow the opening part directly. It captures by
  // reference and can only be used while the locals above exist.
  const auto report_of = [&](const std::string& body_lines) {
    return example_report.substr(0, body) + body_lines +
           example_report.substr(note, profile - note) + no_routines;
  };
  // The first table has LF line ends and its expected report CR LF, so the lines are copied but
  // their ends are rewritten. The doubled table has to give the same report as a single one,
  // because reading stops at the first stop line.
  const struct {
    const char* what;
    std::string table;
    std::string report;
  } cases[] = {
      {.what = "no heading line",
       .table = "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/bin/false\n",
       .report = report_of("root:x:0:0:root:/root:/bin/bash\r\ndaemon:x:1:1::/:/bin/false\r\n")},
      {.what = "empty", .table = "", .report = report_of("")},
      {.what = "two tables in one", .table = table + table, .report = example_report},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // Each table goes under the example's name, because the report quotes the table name as typed
    // and the expected text comes from the example report.
    dir.put("EXAMPLE.TBL", c.table);
    const RunResult result = run_tool(dir, {.input = "EXAMPLE.TBL\nEXAMPLE.RPT\n10\nC\n"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, transcript(4, false));
    // An oddly formed table draws no warning either: the error stream stays empty.
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(dir.get("EXAMPLE.RPT"), c.report);
  }
}

// A table on standard input whose writer goes on after the stop line: the dialogue ends at the
// stop line without waiting for the rest. (Blanks follow it, which a reader looking past the stop
// line would have to read to the end to be done with.)
TEST(Dialogue, ReadsNothingPastTheStopLine) {
  ScratchDir dir;
  // feed[0], the reading end, becomes the tool's standard input; the test keeps feed[1] and
  // decides when the input ends.
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  // The tool is started before anything is written, so there is a reader to drain the pipe should
  // the bytes be more than it holds.
  StartedTool tool(dir, {.input_fd = feed[0]});
  ::close(feed[0]);
  // The answers and the table travel in one stream, since the table named "STI:" is read from the
  // same input the answers came from. The blank lines come after the stop line.
  const std::string bytes = "STI:\nR.RPT\n10\nC\n" + table + "\r\n   \r\n";
  // All the bytes have to go in with one call; a short write would leave the tool waiting for
  // input and look like the fault this test watches for.
  ASSERT_EQ(::write(feed[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // The writing end is still open here, so the tool sees no end of file, and reading on past the
  // stop line would block until the time limit. Closing feed[1] before this call would let such a
  // tool finish and the test would prove nothing.
  const std::optional<RunResult> result = tool.finish(std::chrono::seconds(10));
  ::close(feed[1]);
  ASSERT_TRUE(result.has_value()) << "the dialogue waits past the stop line";
  EXPECT_EQ(result->status, 0);
  std::string report = fixture("EXAMPLE.RPT");
  // 11 is the length of "EXAMPLE.TBL". The report names the table as it was typed, so "STI:" takes
  // its place and the rest stays byte for byte the same.
  report.replace(report.find("EXAMPLE.TBL"), 11, "STI:");
  EXPECT_EQ(dir.get("R.RPT"), report);
}

}  // namespace
}  // namespace vorndal::testing
