// The command line as scripts meet it: the same report as the dialogue, a diagnostic naming the
// file and line of every failure, the exit statuses, outputs replaced whole or not at all, and the
// options that ask for no report.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/tables.h"
#include "text/file_descriptor.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

using namespace std::chrono_literals;

const std::string example = fixture("EXAMPLE.TBL");
// Ends the diagnostics for a wrongly written command line. Failures met while running, such as a
// missing file or a bad table line, are expected without it, so comparing whole error texts also
// pins which kind of failure a case is.
const std::string hint = "Try 'vorndal-filter --help' for more information.\n";
// 246 letters and the 4 of ".RPT" make 250 characters. Common Linux file systems allow 255 in one
// name, and temporary names seen further down begin with a dot and the report's name followed by
// another dot. That makes 252 here and leaves 3 characters, so a temporary name cannot simply add
// a long ending to this one.
const std::string long_report_name = std::string(246, 'R') + ".RPT";
// What the command line says of the rough table's source-file line after its stop line.
const std::string after_stop_line =
    "vorndal-filter: T.TBL:12: warning: text after the TOTALS line is not read\n";

// Each case states one request twice, as the dialogue's answers and as command-line arguments, and
// the two reports must match byte for byte. The expected text comes from dialogue_report for the
// same table, threshold and language, so a new case needs both spellings to agree.
TEST(CommandLine, ReportsEqualTheDialogues) {
  // Threshold spellings are paired so that equal values meet: 16#14# is 1*16+4 = 20, 2E1 is 20 and
  // 1_0 is 10. The "defaults" case gives neither option and is compared with 20 and C, which pins
  // both defaults. Designated initializers must follow the order of these members, and those with
  // a default may be left out.
  const struct {
    const char* what;
    // Written as T.TBL, the operand that the cases' arguments name.
    std::string table;
    std::string threshold;  // the dialogue's answers
    std::string language;
    std::vector<std::string> arguments;  // the same, on the command line
    // Empty means that no file is put there, so an earlier report of zero bytes cannot be
    // expressed. The case that uses it appends 300 tildes, which would remain as a tail if the new
    // report were written over the old one without cutting it.
    std::string earlier = "";            // the report before the command line's run, if any
    // The loop looks for the report under this name and does not parse the arguments, so a case
    // that changes the name after -o must change it here too.
    std::string report = "R.RPT";        // the report `arguments` name
    std::string errors = "";             // standard error
  } cases[] = {
      {.what = "worked example",
       .table = example,
       .threshold = "10",
       .language = "C",
       .arguments = {"-t10", "-o", "R.RPT", "T.TBL"}},
      {.what = "over a longer earlier report, of which nothing stays",
       .table = example,
       .threshold = "10",
       .language = "C",
       .arguments = {"-t10", "-o", "R.RPT", "T.TBL"},
       .earlier = fixture("EXAMPLE.RPT") + std::string(300, '~') + "\r\n"},
      {.what = "threshold 0, Ada, options after the operand",
       .table = example,
       .threshold = "0",
       .language = "Ada",
       .arguments = {"T.TBL", "--threshold", "0", "--language=ADA", "--output=R.RPT"}},
      {.what = "defaults",
       .table = example,
       .threshold = "20",
       .language = "C",
       .arguments = {"-o", "R.RPT", "T.TBL"}},
      {.what = "rough table, threshold 0",
       .table = rough_table(),
       .threshold = "0",
       .language = "c",
       .arguments = {"--threshold=0", "-l", "c", "-o", "R.RPT", "--", "T.TBL"},
       .errors = after_stop_line},
      {.what = "rough table, based threshold, Ada",
       .table = rough_table(),
       .threshold = "16#14#",
       .language = "ada",
       .arguments = {"-lada", "-t", "16#14#", "-oR.RPT", "T.TBL"},
       .errors = after_stop_line},
      {.what = "a threshold with blanks before it, in exponent form",
       .table = example,
       .threshold = "2E1",
       .language = "C",
       .arguments = {"-t", "  2E1", "-o", "R.RPT", "T.TBL"}},
      {.what = "a threshold with an underscore between its digits",
       .table = example,
       .threshold = "1_0",
       .language = "C",
       .arguments = {"--threshold=1_0", "-o", "R.RPT", "T.TBL"}},
      {.what = "a report name of 250 characters, near the longest a directory holds",
       .table = example,
       .threshold = "10",
       .language = "C",
       .arguments = {"-t10", "-o", long_report_name, "T.TBL"},
       .report = long_report_name},
  };
  // Every case gets a directory of its own, so no file left by one can help or hurt the next. The
  // checks are EXPECTs, so a failing case does not keep the later ones from running.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    if (!c.earlier.empty()) dir.put(c.report, c.earlier);
    const RunResult result = run_tool(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, "") << "no banner, no prompts";
    EXPECT_EQ(result.errors, c.errors);
    // An absent report is an empty optional, which differs from any string, so a run that wrote
    // nothing fails here instead of throwing.
    EXPECT_EQ(dir.get(c.report), dialogue_report(c.table, c.threshold, c.language));
    // The report's own bytes are used as the expected value because they were compared just above.
    // What remains to be checked is the set of names and that the table itself is unchanged.
    const std::map<std::string, std::string> left = {{c.report, dir.get(c.report).value_or("")},
                                                     {"T.TBL", c.table}};
    EXPECT_EQ(dir.files(), left) << "no temporary file stays";
  }
}

// The table and the report by "-", and the title line showing the name as given.
TEST(CommandLine, StandardInputAndOutput) {
  // All five runs share this directory, since each sends its report to standard output and none
  // creates a file in it.
  ScratchDir dir;
  dir.put("T.TBL", example);
  const std::string from_file = dialogue_report(example, "10", "C");
  std::string from_input = from_file;
  // "Files in:  T.TBL" is 9 + 2 + 5 = 16 characters, so exactly the label and the name are
  // exchanged. Only the first occurrence is replaced. If the title line were missing, find would
  // give npos and replace would throw.
  from_input.replace(from_input.find("Files in:  T.TBL"), 16, "Files in:  -");

  // Without -o the report goes to standard output, and it must equal the file's text to the byte,
  // page breaks and CRLFs included.
  const RunResult to_output = run_tool(dir, {.arguments = {"-t", "10", "T.TBL"}});
  EXPECT_EQ(to_output.status, 0);
  EXPECT_EQ(to_output.console, from_file);

  // The two dashes mean different things: the one after -o names standard output, the operand
  // names standard input.
  const RunResult both =
      run_tool(dir, {.arguments = {"-t", "10", "-o", "-", "-"}, .input = example});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.console, from_input);
  EXPECT_EQ(both.errors, "");

  // This run and the next differ only in what standard input reads. The first must succeed with a
  // device as its output, so the failure of the second can be laid to its empty input.
  const RunResult device =
      run_tool(dir, {.arguments = {"-"}, .input_file = "T.TBL", .output_file = "/dev/null"});
  EXPECT_EQ(device.status, 0) << "a device as report loses nothing: " << device.errors;
  // Reading /dev/null gives zero bytes. That is refused as no table, under the name "standard
  // input", rather than reported as an empty one.
  const RunResult nothing =
      run_tool(dir, {.arguments = {"-"}, .input_file = "/dev/null", .output_file = "/dev/null"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_EQ(nothing.errors,
            "vorndal-filter: standard input: not a VORNDAL table (no FILE NAME heading line)\n");

  // The operand is shown as typed, with its "./" neither removed nor resolved. The CRLF in the
  // searched text makes sure that nothing follows the name on that line.
  const RunResult names_kept = run_tool(dir, {.arguments = {"-t", "10", "./T.TBL"}});
  EXPECT_NE(names_kept.console.find("Files in:  ./T.TBL\r\n"), std::string::npos);
}

// Every failure leaves the directory as it was, an existing report included, and says what failed
// in one line.
TEST(CommandLine, DiagnosticsNameTheFileAndLine) {
  // Shows how lines are counted. The source line is 1, "page" is 2 because the form feed ends a
  // line, the 150 letters are 3 and the bad row is 4, which is the number the diagnostic must
  // give. The long line has to count once, even if it is read in pieces.
  const std::string bad_field =
      "src_a                c\r\npage\f" + std::string(150, 'L') + "\r\n" + row("bad_row", "x 5");
  // Besides wording, the cases pin the order of checks: -40000 is called negative rather than too
  // large, and a bad baseline is reported before a missing output directory. A number that is well
  // formed but out of range appears here, without the usage hint, while text that is no number is
  // a usage error.
  const struct {
    const char* what;
    // Files put beside the usual T.TBL and R.RPT, replacing either if it has the same name. A name
    // with a slash, such as SUB/x, is there to bring its directory into being.
    std::map<std::string, std::string> files = {};
    std::vector<std::string> arguments;
    // Without the program's name and the final newline, which the loop adds. A baseline's position
    // is line and column, both from 1: in `{"version": 4` the brace is column 1, the colon 11 and
    // the 4 is 13, hence 1:13. Input that breaks off is placed one past its last character, so a
    // second line of 12 characters gives 2:13.
    std::string errors;
    // The report on standard output: what the scan wrote before the refusal may stand there.
    bool report_on_output = false;
    bool private_dev = false;  // it names files of /dev
  } cases[] = {
      {.what = "no table",
       .arguments = {"-o", "R.RPT", "NOPE.TBL"},
       .errors = "cannot open table 'NOPE.TBL': No such file or directory"},
      {.what = "table is a directory",
       .files = {{"SUB/x", ""}},
       .arguments = {"-o", "R.RPT", "SUB"},
       .errors = "cannot open table 'SUB': Is a directory"},
      {.what = "a table whose read fails is named as the table",
       .arguments = {"-o", "R.RPT", "/proc/self/mem"},
       .errors = "cannot read table '/proc/self/mem': " + std::string(std::strerror(EIO))},
      {.what = "threshold -1",
       .arguments = {"-t", "-1", "-o", "R.RPT", "T.TBL"},
       .errors = "threshold '-1' is negative"},
      {.what = "threshold too large",
       .arguments = {"-t", "4E4", "-o", "R.RPT", "T.TBL"},
       .errors = "threshold '4E4' is more than 32767"},
      {.what = "threshold the largest number times ten",
       .arguments = {"-t", "32767E1", "-o", "R.RPT", "T.TBL"},
       .errors = "threshold '32767E1' is more than 32767"},
      {.what = "threshold negative and too large",
       .arguments = {"-t", "-40000", "-o", "R.RPT", "T.TBL"},
       .errors = "threshold '-40000' is negative"},
      {.what = "complexity no number, after a page break and a long line",
       .files = {{"BIG.TBL", bad_field}},
       .arguments = {"-o", "R.RPT", "BIG.TBL"},
       .errors = "BIG.TBL:4: complexity field 'x 5' is not a number"},
      {.what = "complexity too large",
       .files = {{"BIG.TBL", "src_a                c\r\n" + row("huge", "1E5")}},
       .arguments = {"-o", "R.RPT", "BIG.TBL"},
       .errors = "BIG.TBL:2: complexity field '1E5' is more than 32767"},
      {.what = "an empty table is no table",
       .files = {{"EMPTY.TBL", ""}},
       .arguments = {"-o", "R.RPT", "EMPTY.TBL"},
       .errors = "EMPTY.TBL: not a VORNDAL table (no FILE NAME heading line)"},
      {.what = "a text file is none, under the gate too",
       .files = {{"passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/bin/false\n"}},
       .arguments = {"--fail-at-threshold", "-t", "15", "-o", "R.RPT", "passwd"},
       .errors = "passwd: not a VORNDAL table (no FILE NAME heading line)"},
      {.what = "a text file with the report on standard output",
       .files = {{"passwd", "root:x:0:0:root:/root:/bin/bash\n"}},
       .arguments = {"-t", "15", "passwd"},
       .errors = "passwd: not a VORNDAL table (no FILE NAME heading line)",
       .report_on_output = true},
      {.what = "a text file with the report on standard output and a summary",
       .files = {{"passwd", "root:x:0:0:root:/root:/bin/bash\n"}},
       .arguments = {"-t", "15", "-o", "-", "--json=S.JSON", "passwd"},
       .errors = "passwd: not a VORNDAL table (no FILE NAME heading line)",
       .report_on_output = true},
      {.what = "a table whose only heading line follows its stop line",
       .files = {{"LATE.TBL", source("src_a") + row("r", " 30") + "  TOTALS\r\n" + heading()}},
       .arguments = {"-o", "R.RPT", "--json=S.JSON", "LATE.TBL"},
       .errors = "LATE.TBL: not a VORNDAL table (no FILE NAME heading line)"},
      {.what = "a baseline that does not exist",
       .arguments = {"--baseline=NOPE.JSON", "-o", "R.RPT", "T.TBL"},
       .errors = "cannot open baseline 'NOPE.JSON': No such file or directory"},
      {.what = "a baseline cut short",
       .files = {{"B.JSON", "{\"version\": 2, \"threshold\": 10, \"rows\": [\n  {\"line\": 6"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "B.JSON:2:13: not JSON: syntax error while parsing object - unexpected end of "
                 "input; expected '}'"},
      {.what = "a baseline of endless bytes that are no JSON is refused at its first",
       .arguments = {"--baseline=/dev/zero", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "/dev/zero:1:1: not JSON: syntax error while parsing value - unexpected end of "
                 "input; expected '[', '{', or a literal",
       .private_dev = true},
      {.what = "a baseline with a number where its rows belong",
       .files = {{"B.JSON", "{\"version\": 2, \"threshold\": 10,\n \"rows\": 4}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "B.JSON:2:10: not a vorndal-filter summary: rows is 4, not an array"},
      {.what = "a baseline followed by a NUL and a second summary",
       .files = {{"B.JSON", std::string("{\"version\": 2, \"threshold\": 10, \"rows\": []}\n") +
                                '\0' + "{\"version\": 2, \"threshold\": 10, \"rows\": []}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "B.JSON:2:1: text after the summary's end"},
      {.what = "a baseline of a newer version",
       .files = {{"B.JSON", "{\"version\": 4, \"threshold\": 10, \"rows\": []}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "B.JSON:1:13: summary version 4 is newer than this vorndal-filter reads (3)"},
      {.what = "a baseline made with a threshold above the run's",
       .files = {{"B.JSON", "{\"version\": 2, \"threshold\": 15, \"rows\": []}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "--json=S.JSON", "T.TBL"},
       .errors = "B.JSON: baseline made with threshold 15, above this run's threshold 10 (it holds "
                 "no routine rows below 15)"},
      {.what = "a baseline is read before any output is looked at",
       .files = {{"B.JSON", "[]"}},
       .arguments = {"--baseline=B.JSON", "-o", "NODIR/R.RPT", "T.TBL"},
       .errors =
           "B.JSON:1:1: not a vorndal-filter summary: the summary is an array, not an object"},
      {.what = "a report over the baseline it compares with",
       .files = {{"B.JSON", "{\"version\": 2, \"threshold\": 10, \"rows\": []}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "B.JSON", "T.TBL"},
       .errors = "report 'B.JSON' is the baseline itself"},
      {.what = "a summary over the baseline, by another name",
       .files = {{"B.JSON", "{\"version\": 2, \"threshold\": 10, \"rows\": []}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "--json=HERE/B.JSON", "T.TBL"},
       .errors = "summary 'HERE/B.JSON' is the baseline itself"},
      {.what = "a baseline whose read fails is named as the baseline",
       .arguments = {"--baseline=/proc/self/mem", "-o", "R.RPT", "T.TBL"},
       .errors = "cannot read baseline '/proc/self/mem': " + std::string(std::strerror(EIO))},
      {.what = "a baseline that is a directory",
       .files = {{"SUB/x", ""}},
       .arguments = {"--baseline=SUB", "-o", "R.RPT", "T.TBL"},
       .errors = "cannot open baseline 'SUB': Is a directory"},
      {.what = "report in a directory that does not exist",
       .arguments = {"-o", "NODIR/R.RPT", "T.TBL"},
       .errors = "cannot create report in directory 'NODIR': No such file or directory"},
      {.what = "report is a directory",
       .files = {{"SUB/x", ""}},
       .arguments = {"-o", "SUB", "T.TBL"},
       .errors = "cannot write report 'SUB': Is a directory"},
      {.what = "/dev/fd/01 is no descriptor: the kernel names no such entry, nor makes one",
       .arguments = {"-t10", "-o", "/dev/fd/01", "T.TBL"},
       .errors = "cannot create report in directory '/dev/fd': No such file or directory",
       .private_dev = true},
      {.what = "report on a full disk",
       .arguments = {"-o", "/dev/full", "T.TBL"},
       .errors = "cannot write report '/dev/full': No space left on device",
       .private_dev = true},
      {.what = "summary on a full disk: the report is not replaced either",
       .arguments = {"-o", "R.RPT", "--json=/dev/full", "T.TBL"},
       .errors = "cannot write summary '/dev/full': No space left on device",
       .private_dev = true},
      {.what = "summary over the report",
       .arguments = {"-o", "R.RPT", "--json=R.RPT", "T.TBL"},
       .errors = "summary 'R.RPT' is the report itself"},
      {.what = "summary over a report not yet there",
       .arguments = {"-o", "NEW.RPT", "--json=NEW.RPT", "T.TBL"},
       .errors = "summary 'NEW.RPT' is the report itself"},
      {.what = "summary over a report not yet there, spelled another way",
       .arguments = {"-o", "NEW.RPT", "--json=./NEW.RPT", "T.TBL"},
       .errors = "summary './NEW.RPT' is the report itself"},
      {.what = "summary over a report not yet there, through a link to a directory",
       .files = {{"SUB/x", ""}},
       .arguments = {"-o", "SUB/NEW.RPT", "--json=HERE/SUB/NEW.RPT", "T.TBL"},
       .errors = "summary 'HERE/SUB/NEW.RPT' is the report itself"},
      {.what = "a report that is a regular file where no file can be made",
       .arguments = {"-o", "/proc/version", "T.TBL"},
       .errors = "cannot replace report '/proc/version': not a regular file of a normal directory"},
      {.what = "page over the report",
       .arguments = {"-o", "R.RPT", "--html=R.RPT", "T.TBL"},
       .errors = "page 'R.RPT' is the report itself"},
      {.what = "page over a summary not yet there",
       .arguments = {"-o", "R.RPT", "--json=S.JSON", "--html=S.JSON", "T.TBL"},
       .errors = "page 'S.JSON' is the summary itself"},
      {.what = "page on a full disk: the report and the summary are not replaced either",
       .files = {{"S.JSON", "old summary\n"}},
       .arguments = {"-o", "R.RPT", "--json=S.JSON", "--html=/dev/full", "T.TBL"},
       .errors = "cannot write page '/dev/full': No space left on device",
       .private_dev = true},
      {.what = "page in a directory that does not exist",
       .arguments = {"-o", "R.RPT", "--html=NODIR/P.HTML", "T.TBL"},
       .errors = "cannot create page in directory 'NODIR': No such file or directory"},
      {.what = "a table that fails late leaves an earlier page as it was",
       .files = {{"BIG.TBL", bad_field}, {"P.HTML", "old page\n"}},
       .arguments = {"-o", "R.RPT", "--html=P.HTML", "BIG.TBL"},
       .errors = "BIG.TBL:4: complexity field 'x 5' is not a number"},
  };
  // Counts cases that need a /dev of their own on a system that cannot give one. They are reported
  // after the loop, so the others have still been checked, and a failure among those outweighs the
  // skip.
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same object is asked about and then run, so the question whether it can run here
    // concerns exactly the invocation that follows.
    const Invocation invocation{.arguments = c.arguments, .private_dev = c.private_dev};
    if (!can_run_here(invocation)) {
      ++skipped;
      continue;
    }
    // `before` holds the top level of the directory and serves twice, as what is put there and as
    // what must still be there after the run. The old report in it makes any replacement of R.RPT
    // visible.
    ScratchDir dir;
    std::map<std::string, std::string> before = {{"T.TBL", example}, {"R.RPT", "old report\n"}};
    for (const auto& [name, bytes] : c.files) {
      dir.put(name, bytes);
      // Names in subdirectories stay out of `before`, because the comparison at the end of the
      // loop is with dir.files(), which is expected to list the top level alone.
      if (name.find('/') == std::string::npos) before[name] = bytes;
    }
    for (const auto& [name, bytes] : before) dir.put(name, bytes);
    // HERE leads back to the directory itself, so HERE/B.JSON and B.JSON are one file under two
    // paths. A tool that compared names as text would miss that.
    ASSERT_EQ(::symlink(".", (dir.path() / "HERE").c_str()), 0);
    const RunResult result = run_tool(dir, invocation);
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, so a second message or a usage hint would fail the
    // case as surely as a wrong one.
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.errors + "\n");
    if (c.report_on_output) {
      // Refused before the closing note and the profile are written.
      for (const char* tail : {"Those files above", "Complexity Profile", "Complexity Range"}) {
        // The report's beginning may already have been written when the refusal comes, so its
        // presence is not judged. These texts belong to its end and would wrongly make the report
        // look finished.
        EXPECT_EQ(result.console.find(tail), std::string::npos) << tail << " in\n"
                                                                << result.console;
      }
    } else {
      // When the report goes to a file, a failing run leaves standard output empty.
      EXPECT_EQ(result.console, "");
    }
    // Covers three things at once: the inputs are unchanged, R.RPT still holds its old text, and
    // neither a new output nor a temporary file has appeared.
    EXPECT_EQ(dir.files(), before);
  }
  if (skipped > 0) GTEST_SKIP() << "cases skipped, needing a /dev of their own: " << skipped;
}

// A table must be whole: one cut short, of headings only, or whose line ends are lone CRs (which
// make it one line) is refused, naming its last line, under the gate too, and replaces nothing;
// the dialogue still writes its report of each. A whole table needs no final line end.
TEST(CommandLine, TablesCutShortAreRefused) {
  // Gives the first `count` lines of the example with their line ends, moving `end` just past one
  // newline per turn. `count` must not exceed the lines there are: past the last one find gives
  // npos, and npos + 1 is 0, so the walk would begin again from the start.
  const auto lines = [](std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count; ++i) end = example.find('\n', end) + 1;
    return example.substr(0, end);
  };
  // Every CRLF loses its LF, so no newline is left and the table counts as a single line. The loop
  // searches from the start each time and ends because each turn removes one pair.
  std::string lone_crs = example;
  for (std::size_t at; (at = lone_crs.find("\r\n")) != std::string::npos;)
    lone_crs.erase(at + 1, 1);
  const std::string no_totals = "no TOTALS line: the table ends before its totals";
  // `errors` must begin with "T.TBL", because the second run below cuts off those five characters
  // to obtain the text for standard input.
  const struct {
    const char* what;
    std::string table;
    std::string errors;
  } cases[] = {
      {.what = "cut after a row, as head -5 cuts it",
       .table = lines(5),
       .errors = "T.TBL:5: " + no_totals},
      {.what = "cut in a row",
       .table = lines(5) + "  parse_expr  ",
       .errors = "T.TBL:6: " + no_totals},
      {.what = "cut after a row above the threshold",
       .table = lines(10),
       .errors = "T.TBL:10: " + no_totals},
      {.what = "headings only, and the empty line after them",
       .table = lines(3),
       .errors = "T.TBL:2: " + no_totals},
      {.what = "lone CRs make one line", .table = lone_crs, .errors = "T.TBL:1: " + no_totals},
      {.what = "a byte order mark",
       .table = "\xEF\xBB\xBF" + example,
       .errors = "T.TBL:1: the table begins with a UTF-8 byte order mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // P.HTML is deliberately absent although the run asks for a page, so the final comparison
    // shows both that old files are kept and that no new one is made.
    const std::map<std::string, std::string> before = {
        {"T.TBL", c.table}, {"R.RPT", "old report\n"}, {"S.JSON", "old summary\n"}};
    for (const auto& [name, bytes] : before) dir.put(name, bytes);
    const RunResult result =
        run_tool(dir, {.arguments = {"--fail-at-threshold", "-w", "-t", "15", "-o", "R.RPT",
                                     "--json=S.JSON", "--html=P.HTML", "T.TBL"}});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.errors + "\n");
    EXPECT_EQ(dir.files(), before);
    // The same bytes through standard input, with the report on standard output. Only status and
    // diagnostic are checked, as part of a report may have been written by then.
    const RunResult from_input = run_tool(dir, {.arguments = {"-t", "15", "-"}, .input = c.table});
    EXPECT_EQ(from_input.status, 2);
    // substr(5) drops "T.TBL", so "T.TBL:5: no TOTALS line..." becomes "standard input:5: no
    // TOTALS line...". The line number must not depend on how the table arrives.
    EXPECT_EQ(from_input.errors, "vorndal-filter: standard input" + c.errors.substr(5) + "\n");
    EXPECT_EQ(dialogue_report(c.table, "15", "C").find("(the dialogue ended"), std::string::npos)
        << "the dialogue takes it as it always has";
  }

  // The TOTALS line without its line end ends a whole table.
  ScratchDir dir;
  // Takes off the last two bytes, the CR and LF of the TOTALS line, and nothing of its text. The
  // report is then compared with that of the full example, so the missing line end must leave no
  // trace in it.
  dir.put("T.TBL", example.substr(0, example.size() - 2));
  const RunResult whole = run_tool(dir, {.arguments = {"-t", "10", "-o", "R.RPT", "T.TBL"}});
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.errors, "");
  EXPECT_EQ(dir.get("R.RPT"), dialogue_report(example, "10", "C"));
}

// The null device keeps nothing, so every output may go there at once, by any name or through
// standard output; any other device stays one file that two outputs may not share.
TEST(CommandLine, OutputsMayAllGoToTheNullDevice) {
  // Opens a pseudo-terminal to have a real terminal device wherever the test runs. O_NOCTTY keeps
  // it from becoming the test's controlling terminal. The master stays open until all cases have
  // run, since the terminal's name lasts no longer than that.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The other side of a pseudo-terminal cannot be opened until access is granted and the lock
  // taken off, so both steps come before its name is used.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname may return a static buffer that a later call overwrites, so the name is copied into a
  // string at once.
  const std::string terminal = ::ptsname(master);
  // The cases set two kinds of device apart. Several outputs may share /dev/null, but /dev/zero or
  // a terminal counts as one file. In the terminal case the report goes to the null device, so the
  // conflict named is between summary and page.
  const struct {
    const char* what;
    // Options only. The loop adds the table operand after them.
    std::vector<std::string> outputs;
    std::string errors = "";  // empty: the run is complete
    bool private_dev = true;  // names of /dev, which a run may touch only in a /dev of its own
  } cases[] = {
      {.what = "every output on /dev/null",
       .outputs = {"-o", "/dev/null", "--json=/dev/null", "--html=/dev/null",
                   "--markdown=/dev/null"}},
      {.what = "standard output on /dev/null and /dev/null by name",
       .outputs = {"-o", "/dev/null", "--json=-"}},
      {.what = "standard output on /dev/null by two names",
       .outputs = {"-o", "/dev/stdout", "--json=/dev/fd/1", "--html=/dev/null"}},
      {.what = "a link to /dev/null", .outputs = {"-o", "NULL", "--json=/dev/null"}},
      {.what = "/dev/zero is one file",
       .outputs = {"-o", "/dev/zero", "--json=/dev/zero"},
       .errors = "summary '/dev/zero' is the report itself"},
      // Through links of the test's own: a /dev of its own would hold no terminal.
      {.what = "a terminal is one file",
       .outputs = {"-o", "NULL", "--json=TTY", "--html=TTY"},
       .errors = "page 'TTY' is the summary itself",
       .private_dev = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", example);
    // NULL and TTY give the devices names inside the scratch directory, so a case can reach them
    // without naming anything in /dev.
    ASSERT_EQ(::symlink("/dev/null", (dir.path() / "NULL").c_str()), 0);
    ASSERT_EQ(::symlink(terminal.c_str(), (dir.path() / "TTY").c_str()), 0);
    std::vector<std::string> arguments = c.outputs;
    arguments.push_back("T.TBL");
    // Standard output is /dev/null in every case, which is what lets "-", /dev/stdout and
    // /dev/fd/1 count as further names of the null device.
    const Invocation invocation{.arguments = arguments,
                                .input_file = "/dev/null",
                                .output_file = "/dev/null",
                                .private_dev = c.private_dev};
    // The cases that need a /dev of their own are passed over without marking the test as skipped.
    // The terminal case asks for none.
    if (!can_run_here(invocation)) continue;
    const RunResult result = run_tool(dir, invocation);
    EXPECT_EQ(result.status, c.errors.empty() ? 0 : 2);
    EXPECT_EQ(result.errors, c.errors.empty() ? "" : "vorndal-filter: " + c.errors + "\n");
    // Links to devices are not among the files expected here. Had a run renamed a finished output
    // over NULL or TTY, that name would now be a regular file and appear in the map.
    EXPECT_EQ(dir.files(), (std::map<std::string, std::string>{{"T.TBL", example}}));
  }
  ::close(master);
}

// Mistakes in the command line itself. Each must give status 2, one message and the hint, with
// nothing on standard output and no file made. The table exists, so a message cannot be due to its
// absence.
TEST(CommandLine, UsageErrors) {
  // The threshold cases draw the line for what counts as a number: a trailing blank, a hexadecimal
  // prefix, a fraction or a letter after the digits is refused, while leading blanks are accepted
  // in the test of reports above. Messages repeat the option as it was typed, -o or --output.
  const struct {
    std::vector<std::string> arguments;
    // Also the label of the case in a failure's trace, so it should stay distinct among the cases.
    // The program's name before it and the hint after it are added by the loop.
    std::string error;
  } cases[] = {
      {.arguments = {"-x", "T.TBL"}, .error = "unrecognized option '-x'"},
      {.arguments = {"T.TBL", "--bogus"}, .error = "unrecognized option '--bogus'"},
      {.arguments = {"T.TBL", "--output"}, .error = "option '--output' requires an argument"},
      {.arguments = {"T.TBL", "-t"}, .error = "option '-t' requires an argument"},
      {.arguments = {"--fail-at-threshold=1", "T.TBL"},
       .error = "option '--fail-at-threshold' doesn't allow an argument"},
      {.arguments = {"-t", "5"}, .error = "missing table operand"},
      {.arguments = {"T.TBL", "U.TBL"}, .error = "extra operand 'U.TBL'"},
      {.arguments = {"-l", "fortran", "T.TBL"}, .error = "language 'fortran' is neither c nor ada"},
      {.arguments = {"--json=-", "T.TBL"},
       .error = "the report and the summary cannot both go to standard output"},
      // Option values are read whole.
      {.arguments = {"-t", "abc", "-o", "R.RPT", "T.TBL"},
       .error = "threshold 'abc' is not a number"},
      {.arguments = {"--threshold=", "-o", "R.RPT", "T.TBL"},
       .error = "threshold '' is not a number"},
      {.arguments = {"-t", "  ", "T.TBL"}, .error = "threshold '  ' is not a number"},
      {.arguments = {"-t", "0x10", "T.TBL"}, .error = "threshold '0x10' is not a number"},
      {.arguments = {"-t", "1.5", "T.TBL"}, .error = "threshold '1.5' is not a number"},
      {.arguments = {"-t15x", "T.TBL"}, .error = "threshold '15x' is not a number"},
      {.arguments = {"-t", "20 ", "T.TBL"}, .error = "threshold '20 ' is not a number"},
      {.arguments = {"-t", "4E4x", "T.TBL"}, .error = "threshold '4E4x' is not a number"},
      // Empty names, before anything is read or written.
      {.arguments = {"-o", "", "T.TBL"}, .error = "empty file name for option '-o'"},
      {.arguments = {"--output=", "T.TBL"}, .error = "empty file name for option '--output'"},
      {.arguments = {"--json=", "T.TBL"}, .error = "empty file name for option '--json'"},
      {.arguments = {"--json", "", "T.TBL"}, .error = "empty file name for option '--json'"},
      {.arguments = {"-o", "R.RPT", "--json", "T.TBL"},
       .error = "missing table operand: 'T.TBL' was taken as the summary's file; --json takes "
                "its file with '=' (--json=FILE)"},
      {.arguments = {"--html=-", "T.TBL"},
       .error = "the report and the page cannot both go to standard output"},
      {.arguments = {"-o", "R.RPT", "--json=-", "--html=-", "T.TBL"},
       .error = "the summary and the page cannot both go to standard output"},
      {.arguments = {"T.TBL", "--html"}, .error = "option '--html' requires an argument"},
      {.arguments = {"--baseline=-", "-"},
       .error = "the table and the baseline cannot both come from standard input"},
      {.arguments = {"T.TBL", "--baseline"}, .error = "option '--baseline' requires an argument"},
      {.arguments = {"--warnings=yes", "T.TBL"},
       .error = "option '--warnings' doesn't allow an argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    dir.put("T.TBL", example);
    const RunResult result = run_tool(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.error + "\n" + hint);
    EXPECT_EQ(result.console, "");
    // One file is left, the table. The number is enough to show that neither R.RPT nor a temporary
    // file was created before the arguments were refused.
    EXPECT_EQ(dir.files().size(), 1u);
  }
}

// Options that end the run at once, and one unknown option. The directory stays empty, so help and
// version are shown to need no table.
TEST(Arguments, HelpVersionAndAnythingElse) {
  ScratchDir dir;
  const RunResult help = run_tool(dir, {.arguments = {"--help"}});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match at the start alone, so a result of 0 means that the help
  // begins with this text.
  EXPECT_EQ(help.console.rfind("Usage: vorndal-filter\n", 0), 0u);
  EXPECT_NE(help.console.find("Exit status: 0 complete report, 1 interrupted, 2 failure."),
            std::string::npos);
  EXPECT_NE(help.console.find("ends by that same signal"), std::string::npos);
  // The help ends in a newline at size - 1. Searching back from size - 2 skips it and finds the
  // newline before the last line, and one past that is where the line starts. last_line therefore
  // still carries its own newline.
  const std::string last_line =
      help.console.substr(help.console.rfind('\n', help.console.size() - 2) + 1);
  EXPECT_EQ(last_line.rfind("  vorndal-filter --", 0), 0u) << "ends with an example: " << last_line;
  // 80 columns and the newline make 81.
  EXPECT_LE(last_line.size(), 81u);
  EXPECT_EQ(help.errors, "");

  const RunResult version = run_tool(dir, {.arguments = {"--version"}});
  EXPECT_EQ(version.status, 0);
  // VORNDAL_VERSION is joined to the neighbouring literals by the compiler, so it has to be
  // defined as a string literal and not as a bare number.
  EXPECT_EQ(version.console, "vorndal-filter " VORNDAL_VERSION
                             "\n"
                             "Copyright (C) 2026 the vorndal-filter authors\n"
                             "License MIT: <https://opensource.org/licenses/MIT>\n");

  // Input is on offer that a dialogue could take as its first answer. The empty standard output
  // shows that a bad option does not fall back to prompting.
  const RunResult other = run_tool(dir, {.arguments = {"-x"}, .input = "T.TBL\n"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.console, "") << "no dialogue";
  EXPECT_EQ(other.errors,
            "vorndal-filter: unrecognized option '-x'\n"
            "Try 'vorndal-filter --help' for more information.\n");
}

// Status 3 belongs to --fail-at-threshold alone and means that the report is complete but a row
// reached the threshold. Status 2 means that there is no report.
TEST(CommandLine, ExitStatuses) {
  // A whole table whose single row has complexity 0. At threshold 0 that row still reaches the
  // threshold, since 0 is not below 0, so the gate must answer 3 even though the row is left out
  // of the counts.
  const std::string zero_only = heading() + source("src_a") + row("zero_rt", "  0") + totals();
  // The gate cases without -t use the default threshold: the example has a row that reaches it and
  // none that reaches 200, which gives 3 and 0 for the same table.
  const struct {
    const char* what;
    std::string table;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {.what = "complete", .table = example, .arguments = {"-o", "R.RPT", "T.TBL"}, .status = 0},
      {.what = "rows at the threshold",
       .table = example,
       .arguments = {"--fail-at-threshold", "-o", "R.RPT", "T.TBL"},
       .status = 3},
      {.what = "no row reaches it",
       .table = example,
       .arguments = {"--fail-at-threshold", "-t", "200", "-o", "R.RPT", "T.TBL"},
       .status = 0},
      {.what = "a row written at threshold 0 though never counted",
       .table = zero_only,
       .arguments = {"--fail-at-threshold", "-t", "0", "-o", "R.RPT", "T.TBL"},
       .status = 3},
      {.what = "a failure",
       .table = example,
       .arguments = {"--fail-at-threshold", "-o", "R.RPT", "NOPE.TBL"},
       .status = 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    const RunResult result = run_tool(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, c.status);
    // No report exists beforehand, so its presence tells that the run made one. It must be there
    // with status 3 as with 0, which lets a script stop on the gate and still read the report.
    EXPECT_EQ(dir.get("R.RPT").has_value(), c.status != 2);
  }
}

// Uses lstat, so for a symbolic link it describes the link and not the file behind it; the S_ISLNK
// checks depend on that. The result holds the file type as well as the permission bits, so callers
// mask it with 07777. If the call fails, the failure is recorded and 0 is returned.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode;
}

// A link names the file replaced and stays a link; permission bits are kept; other hard links keep
// the old text; a new report follows the umask.
TEST(CommandLine, ReplacingKeepsLinksAndPermissions) {
  // One file is reachable by three names: its own in sub, a hard link and a symbolic link. A
  // second link points to a file that does not exist yet.
  ScratchDir dir;
  dir.put("T.TBL", example);
  dir.put("sub/TARGET.RPT", "old report\n");
  // 0640 differs from what a new file gets under the usual umask of 022, which is 0644, so kept
  // bits cannot be mistaken for fresh ones.
  ASSERT_EQ(::chmod((dir.path() / "sub/TARGET.RPT").c_str(), 0640), 0);
  // OTHER.RPT shares the file's inode. Writing into the old file in place would change it as well,
  // while putting a new file under the name leaves it alone, and that is what is checked after the
  // first run.
  ASSERT_EQ(::link((dir.path() / "sub/TARGET.RPT").c_str(), (dir.path() / "OTHER.RPT").c_str()), 0);
  ASSERT_EQ(::symlink("sub/TARGET.RPT", (dir.path() / "LINK.RPT").c_str()), 0);
  // A relative target counts from the link's own directory, so this one leads to sub/NEW.RPT and
  // not to a NEW.RPT beside the table.
  ASSERT_EQ(::symlink("NEW.RPT", (dir.path() / "sub/DANGLING.RPT").c_str()), 0);
  const std::string report = dialogue_report(example, "10", "C");

  ASSERT_EQ(run_tool(dir, {.arguments = {"-t", "10", "-o", "LINK.RPT", "T.TBL"}}).status, 0);
  EXPECT_TRUE(S_ISLNK(mode_of(dir.path() / "LINK.RPT")));
  // The new text must arrive at the target in sub. Together with the check before it, this
  // excludes a plain rename over the link, which would destroy the link and leave the target old.
  EXPECT_EQ(dir.get("sub/TARGET.RPT"), report);
  EXPECT_EQ(mode_of(dir.path() / "sub/TARGET.RPT") & 07777, 0640u);
  EXPECT_EQ(dir.get("OTHER.RPT"), "old report\n");

  ASSERT_EQ(run_tool(dir, {.arguments = {"-t", "10", "-o", "sub/DANGLING.RPT", "T.TBL"}}).status,
            0);
  EXPECT_TRUE(S_ISLNK(mode_of(dir.path() / "sub/DANGLING.RPT")));
  EXPECT_EQ(dir.get("sub/NEW.RPT"), report);
  // The umask can be read only by setting it, so it is set to 0 for a moment and put back on the
  // next line.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A file that did not exist before gets 0666 less the umask. With 022 that is 0644, and not the
  // tighter mode a temporary file might have been made with.
  EXPECT_EQ(mode_of(dir.path() / "sub/NEW.RPT") & 07777, 0666u & ~mask);

  // LINK.RPT is read through the link and so shows the new report. The files in sub are not part
  // of this map.
  const std::map<std::string, std::string> left = {
      {"LINK.RPT", report}, {"OTHER.RPT", "old report\n"}, {"T.TBL", example}};
  EXPECT_EQ(dir.files(), left) << "no temporary file stays";
  // TARGET.RPT, DANGLING.RPT and NEW.RPT make three. A temporary file beside the replaced one
  // would be in sub, where the map above does not look, and would make this four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "sub"), {}), 3);
}

// The page beside the other outputs: it replaces an earlier page whole, is the same in a file as on
// standard output, and changes nothing of the report or the summary; against a baseline it tells
// each row's change.
TEST(CommandLine, PageBesideTheReportAndTheSummary) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  // 20000 tildes stand in for an earlier page. The check that none is left works only while the
  // page itself contains no tilde, which matters if its styles or texts are changed.
  dir.put("P.HTML", std::string(20000, '~') + "\n");
  // The measure for the next run: the same table and threshold without a page, under other output
  // names. The two summaries can be equal only if a summary does not mention the files that were
  // written.
  const RunResult without =
      run_tool(dir, {.arguments = {"-t10", "-o", "A.RPT", "--json=A.JSON", "T.TBL"}});
  ASSERT_EQ(without.status, 0) << without.errors;
  const RunResult with = run_tool(
      dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=S.JSON", "--html=P.HTML", "T.TBL"}});
  ASSERT_EQ(with.status, 0) << with.errors;
  EXPECT_EQ(with.console, "");
  EXPECT_EQ(dir.get("R.RPT"), dir.get("A.RPT"));
  EXPECT_EQ(dir.get("S.JSON"), dir.get("A.JSON"));
  const std::string page = dir.get("P.HTML").value_or("");
  // The first and last lines are both checked, so a page cut off at the end does not pass.
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page.substr(0, 100);
  EXPECT_TRUE(page.ends_with("</html>\n"));
  EXPECT_EQ(page.find('~'), std::string::npos) << "nothing of the earlier page stays";
  // Four rows of the example reach the threshold 10. The comparison with a baseline further down
  // divides the same four.
  EXPECT_NE(page.find("<dd id=\"at-or-above\">4</dd>"), std::string::npos);
  EXPECT_NE(page.find("<tr data-line=\"9\"><td>lexer.c</td>"), std::string::npos)
      << "the source files are listed";

  // Here the dash is an argument of its own after --html, elsewhere it is joined with "=". Both
  // forms must work, and the page must equal the one in the file.
  const RunResult on_output =
      run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--html", "-", "T.TBL"}});
  EXPECT_EQ(on_output.status, 0);
  EXPECT_EQ(on_output.console, page);

  // The example's own summary as its baseline, with parse_expr lowered to 12 there.
  std::string baseline = dir.get("S.JSON").value_or("");
  // `"complexity":14` has 15 characters and is replaced by text of the same length, at its first
  // occurrence. If the summary's spacing or the row's value changed, find would give npos and
  // replace would throw.
  baseline.replace(baseline.find("\"complexity\":14"), 15, "\"complexity\":12");
  dir.put("B.JSON", baseline);
  // One row has risen from 12 to 14 and the other three are as before, so the page must count 1
  // worse and 3 the same, together the four at or above 10. The status is still 0, as no gate was
  // asked for.
  const RunResult compared = run_tool(
      dir, {.arguments = {"-t10", "-o", "R.RPT", "--baseline=B.JSON", "--html=-", "T.TBL"}});
  EXPECT_EQ(compared.status, 0) << compared.errors;
  EXPECT_NE(compared.console.find("<dd id=\"count-worse\">1</dd>"), std::string::npos);
  EXPECT_NE(compared.console.find("<dd id=\"count-same\">3</dd>"), std::string::npos);
  EXPECT_NE(compared.console.find(">worse (was 12)</td>"), std::string::npos);
}

// The table, under any name, and the file standard input reads are never an output.
TEST(CommandLine, NoOutputReplacesTheTableOrStandardInput) {
  // The names cover the ways to reach one file: its own name, a hard link, a symbolic link, and a
  // descriptor opened on it. The message names the output by role and as typed. In the last case
  // the report's directory does not exist, yet the complaint is about the summary, so this check
  // must come before the report is created.
  const struct {
    const char* what;
    // A whole invocation and not just arguments, because several cases depend on what standard
    // input or output is connected to.
    Invocation invocation;
    std::string error;
  } cases[] = {
      {.what = "report by the table's name",
       .invocation = {.arguments = {"-o", "T.TBL", "T.TBL"}},
       .error = "report 'T.TBL' is the table itself"},
      {.what = "a hard link",
       .invocation = {.arguments = {"-o", "HARD.TBL", "T.TBL"}},
       .error = "report 'HARD.TBL' is the table itself"},
      {.what = "a symbolic link",
       .invocation = {.arguments = {"-o", "SOFT.TBL", "T.TBL"}},
       .error = "report 'SOFT.TBL' is the table itself"},
      {.what = "standard output",
       .invocation = {.arguments = {"T.TBL"}, .output_file = "T.TBL"},
       .error = "report on standard output is the table itself"},
      {.what = "summary",
       .invocation = {.arguments = {"-o", "R.RPT", "--json=HARD.TBL", "T.TBL"}},
       .error = "summary 'HARD.TBL' is the table itself"},
      {.what = "page",
       .invocation = {.arguments = {"-o", "R.RPT", "--html=SOFT.TBL", "T.TBL"}},
       .error = "page 'SOFT.TBL' is the table itself"},
      {.what = "page over standard input's file",
       .invocation = {.arguments = {"-o", "R.RPT", "--html=IN.TXT", "T.TBL"},
                      .input_file = "IN.TXT"},
       .error = "page 'IN.TXT' is the file standard input reads from"},
      {.what = "table on standard input",
       .invocation = {.arguments = {"-o", "T.TBL", "-"}, .input_file = "T.TBL"},
       .error = "report 'T.TBL' is the table itself"},
      {.what = "standard input's file",
       .invocation = {.arguments = {"-o", "IN.TXT", "T.TBL"}, .input_file = "IN.TXT"},
       .error = "report 'IN.TXT' is the file standard input reads from"},
      {.what = "standard output's descriptor by name",
       .invocation = {.arguments = {"-o", "/dev/stdout", "T.TBL"},
                      .output_file = "T.TBL",
                      .private_dev = true},
       .error = "report '/dev/stdout' is the table itself"},
      {.what = "a summary over the table is refused before the report is made",
       .invocation = {.arguments = {"-o", "NODIR/R.RPT", "--json=HARD.TBL", "T.TBL"}},
       .error = "summary 'HARD.TBL' is the table itself"},
  };
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!can_run_here(c.invocation)) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("IN.TXT", "what standard input reads\n");
    // A hard link is not a link that can be followed: it has a different path and the same inode,
    // so resolving paths would not reveal that it is the table.
    ASSERT_EQ(::link((dir.path() / "T.TBL").c_str(), (dir.path() / "HARD.TBL").c_str()), 0);
    ASSERT_EQ(::symlink("T.TBL", (dir.path() / "SOFT.TBL").c_str()), 0);
    // Taken after the links are made, so it also holds the table's text under HARD.TBL and
    // SOFT.TBL.
    const std::map<std::string, std::string> before = dir.files();
    const RunResult result = run_tool(dir, c.invocation);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.error + "\n");
    // For the cases with T.TBL as standard output this also requires that the file is not
    // truncated on being opened for the tool, otherwise the table would be gone before the run
    // began.
    EXPECT_EQ(dir.files(), before);
  }
  if (skipped > 0) GTEST_SKIP() << "cases skipped, needing a /dev of their own: " << skipped;
}

// A table that stops arriving: the interrupt ends the run, the existing report, summary and page
// stay as they were, and no temporary file is left.
TEST(CommandLine, InterruptLeavesEveryFileAsItWas) {
  // Each signal gets a fresh directory and a fresh run, and the run must end by that signal and
  // not by a status of its own.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    dir.put("R.RPT", "old report\n");
    dir.put("S.JSON", "{}\n");
    dir.put("P.HTML", "old page\n");
    const std::map<std::string, std::string> before = dir.files();
    // The test keeps the writing end open until the run is over. Closed earlier, it would give the
    // tool an end of input, and the run would end over an incomplete table instead of the signal.
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    StartedTool tool(dir, {.arguments = {"-o", "R.RPT", "--json=S.JSON", "--html=P.HTML", "-"},
                           .input_fd = feed[0]});
    ::close(feed[0]);
    // The signal is sent only after this has succeeded, so that it meets a run already under way
    // with part of its table. Those bytes contain no TOTALS line, so the run has no reason to
    // finish by itself.
    ASSERT_TRUE(send_and_wait(feed[1], "first source line\r\n" + row("some_rt", " 40")));
    tool.send(sig);
    // An empty result means that the tool was still running after ten seconds. It is checked
    // before use, so a tool that ignores the signal fails the test instead of hanging it.
    const std::optional<RunResult> result = tool.finish(10s);
    ASSERT_TRUE(result.has_value()) << "the interrupt ends the run";
    EXPECT_EQ(result->signal, sig) << "ended by the same signal, once all is cleaned up";
    EXPECT_EQ(result->errors, "");
    ::close(feed[1]);
    // All three outputs existed before, so this shows that none was replaced and that no temporary
    // file lies beside them.
    EXPECT_EQ(dir.files(), before);
  }
}

// Everything that can be read from `fd` until its writers are gone.
std::string drain(int fd) {
  // Reads until read returns 0 or fails, so an error ends it quietly with what was read so far. On
  // a blocking pipe the caller must have closed its own writing end first, or the end never comes.
  // On a non-blocking descriptor it may stop early while a writer is still there.
  std::string bytes;
  char piece[4096];
  for (ssize_t got; (got = ::read(fd, piece, sizeof piece)) > 0;) bytes.append(piece, got);
  return bytes;
}

// A name that leads to one of the process's descriptors is written through it, as the shell's
// redirection would write it: a log keeps its earlier lines and those written after the run, a
// pipe is written as one. Each run has a /dev of its own, where a faulty one could only replace
// the copies of /dev/stdout and /dev/stderr.
TEST(CommandLine, NamesOfTheProcessDescriptors) {
  if (!private_dev_available()) GTEST_SKIP() << "these runs need a /dev of their own";
  const std::string report = dialogue_report(example, "10", "C");
  // The expected summary comes from an ordinary run into a file. Should that run write none,
  // "(none)" takes its place, so the cases fail with a readable difference instead of matching
  // empty output.
  const std::string summary = [] {
    ScratchDir dir;
    dir.put("T.TBL", example);
    run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=S.JSON", "T.TBL"}});
    return dir.get("S.JSON").value_or("(none)");
  }();
  const std::string earlier = "an earlier line of the log\n";
  const std::string later = "a line written after the run\n";
  // The cases vary the name that leads to a descriptor, the descriptor's number, and what lies
  // behind it: a pipe, a log opened for appending, or a log with a plain offset.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int descriptor;        // the tool's descriptor the output goes to
    bool pipe = false;     // a pipe the test reads, else a log
    bool appended = true;  // the log is written at its end whatever its offset, as >> opens it
    bool summary = false;  // the summary goes there, else the report
  } cases[] = {
      {.what = "-o /dev/stdout, appended to a log",
       .arguments = {"-t10", "-o", "/dev/stdout", "T.TBL"},
       .descriptor = 1},
      {.what = "-o /dev/stdout, in a log at its offset, as { echo A; ...; echo B; } > log",
       .arguments = {"-t10", "-o", "/dev/stdout", "T.TBL"},
       .descriptor = 1,
       .appended = false},
      {.what = "-o /dev/stdout into a pipe",
       .arguments = {"-t10", "-o", "/dev/stdout", "T.TBL"},
       .descriptor = 1,
       .pipe = true},
      {.what = "--json=/dev/stderr, appended to a log",
       .arguments = {"-t10", "-o", "R.RPT", "--json=/dev/stderr", "T.TBL"},
       .descriptor = 2,
       .summary = true},
      {.what = "--json=/dev/stderr into a pipe",
       .arguments = {"-t10", "-o", "R.RPT", "--json=/dev/stderr", "T.TBL"},
       .descriptor = 2,
       .pipe = true,
       .summary = true},
      {.what = "/proc/self/fd/1",
       .arguments = {"-t10", "--output=/proc/self/fd/1", "T.TBL"},
       .descriptor = 1},
      {.what = "a link to /dev/stdout",
       .arguments = {"-t10", "-o", "OUT.LINK", "T.TBL"},
       .descriptor = 1},
      {.what = "--json=/dev/fd/3, as >(...) gives it",
       .arguments = {"-t10", "-o", "R.RPT", "--json=/dev/fd/3", "T.TBL"},
       .descriptor = 3,
       .pipe = true,
       .summary = true},
      {.what = "-o /dev/fd/12, a descriptor of two digits, as 12>>log gives it",
       .arguments = {"-t10", "-o", "/dev/fd/12", "T.TBL"},
       .descriptor = 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("LOG", earlier);
    ASSERT_EQ(::symlink("/dev/stdout", (dir.path() / "OUT.LINK").c_str()), 0);
    // ends[1] is what the tool writes to, be it a pipe or the log. ends[0] is used for pipes
    // alone.
    int ends[2] = {-1, -1};
    if (c.pipe) {
      ASSERT_EQ(::pipe(ends), 0);
    } else {
      // Opened without O_TRUNC, so the earlier line stays. With O_APPEND each write goes to the
      // end by itself; without it the position matters, and the next step sets it.
      ends[1] = ::open((dir.path() / "LOG").c_str(), O_WRONLY | (c.appended ? O_APPEND : 0));
      ASSERT_GE(ends[1], 0);
      // Moves to offset 27, the length of the earlier line, as a shell's previous command would
      // have left it. A tool that opened the log anew by name would start at 0 and write over that
      // line, so the case without O_APPEND tells the two ways apart.
      ASSERT_EQ(::lseek(ends[1], 0, SEEK_END), static_cast<off_t>(earlier.size()));
    }
    // The test's descriptor becomes the numbered one in the tool. A pipe is read only after this
    // has returned, so the output has to fit into the pipe's buffer, or the tool would wait for a
    // reader that has not started.
    const RunResult result = run_tool(
        dir,
        {.arguments = c.arguments, .descriptors = {{c.descriptor, ends[1]}}, .private_dev = true});
    if (!c.pipe) {
      // Written through the test's own copy of the descriptor, which shares its offset with the
      // tool's. It lands after the report only if the tool wrote through the descriptor it was
      // given.
      ASSERT_EQ(::write(ends[1], later.data(), later.size()), static_cast<ssize_t>(later.size()));
    }
    ::close(ends[1]);
    // ends[1] has just been closed and the tool has ended, so no writer is left and drain comes to
    // an end.
    const std::string written = c.pipe ? drain(ends[0]) : dir.get("LOG").value_or("");
    if (c.pipe) ::close(ends[0]);
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string output = c.summary ? summary : report;
    // A pipe carries the output and nothing else. A log must show three parts in order: the
    // earlier line, the output, the later line.
    EXPECT_EQ(written, c.pipe ? output : earlier + output + later);
    // With a pipe the log is not involved and keeps its earlier line. When the summary goes to the
    // descriptor, the report has been written as R.RPT, so that file is expected as well.
    std::map<std::string, std::string> left = {{"T.TBL", example}, {"LOG", written}};
    if (c.pipe) left["LOG"] = earlier;
    if (c.summary) left["R.RPT"] = report;
    EXPECT_EQ(dir.files(), left) << "nothing renamed over the log, no temporary file";
  }
}

// The report and the summary never land in one file, whatever names and descriptors lead there:
// refused before anything is created or written. Names that lead to two files are two outputs.
TEST(CommandLine, TwoOutputsNeverInOneFile) {
  // The first case is the counterpart to the others: a/x and b/x share a last name but not a
  // directory and must be accepted, so comparing names without their directories would be wrong.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool output_to_log = false;  // standard output appends to LOG
    bool errors_to_log = false;  // standard error appends to LOG
    std::string error = "";      // none: the report is made as a/x, the summary as b/x
    bool private_dev = false;    // it names files of /dev
  } cases[] = {
      {.what = "new files of one name in two directories",
       .arguments = {"-t10", "-o", "a/x", "--json=b/x", "T.TBL"}},
      {.what = "the report by name, the summary on standard output, both the log",
       .arguments = {"-o", "LOG", "--json=-", "T.TBL"},
       .output_to_log = true,
       .error = "summary on standard output is the report itself"},
      {.what = "the report on standard output, the summary by name",
       .arguments = {"--json=LOG", "T.TBL"},
       .output_to_log = true,
       .error = "summary 'LOG' is the report itself"},
      {.what = "one descriptor by two names",
       .arguments = {"-o", "/dev/stdout", "--json=-", "T.TBL"},
       .error = "summary on standard output is the report itself",
       .private_dev = true},
      {.what = "the summary on standard error, which is the report",
       .arguments = {"-o", "LOG", "--json=/dev/stderr", "T.TBL"},
       .errors_to_log = true,
       .error = "summary '/dev/stderr' is the report itself",
       .private_dev = true},
  };
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Not const, because the log's descriptor is added once the scratch directory exists. Whether
    // the case can run here depends on the private /dev, which is already set.
    Invocation invocation{.arguments = c.arguments, .private_dev = c.private_dev};
    if (!can_run_here(invocation)) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("LOG", "the log\n");
    std::filesystem::create_directory(dir.path() / "a");
    std::filesystem::create_directory(dir.path() / "b");
    // Without O_TRUNC and with O_APPEND, as >> opens it, so the log's line stays and whatever the
    // tool writes follows it.
    const int log = ::open((dir.path() / "LOG").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    if (c.output_to_log) invocation.descriptors[1] = log;
    if (c.errors_to_log) invocation.descriptors[2] = log;
    const RunResult result = run_tool(dir, invocation);
    ::close(log);
    if (c.error.empty()) {
      EXPECT_EQ(result.status, 0) << result.errors;
      // Both files are looked at by path, since they lie in subdirectories. The report is compared
      // whole; of the summary it is enough that it begins as a JSON object.
      EXPECT_EQ(dir.get("a/x"), dialogue_report(example, "10", "C"));
      EXPECT_TRUE(dir.get("b/x").value_or("").starts_with("{")) << "the summary";
      continue;
    }
    EXPECT_EQ(result.status, 2);
    const std::string diagnostic = "vorndal-filter: " + c.error + "\n";
    // When standard error is the log, the diagnostic lands there after "the log\n", which is 8
    // bytes, so the text from position 8 on is compared.
    EXPECT_EQ(c.errors_to_log ? dir.get("LOG").value_or("").substr(8) : result.errors, diagnostic);
    // Apart from that diagnostic the log is unchanged: neither a report nor a summary has begun in
    // it.
    const std::map<std::string, std::string> left = {
        {"T.TBL", example}, {"LOG", "the log\n" + (c.errors_to_log ? diagnostic : "")}};
    EXPECT_EQ(dir.files(), left);
  }
  if (skipped > 0) GTEST_SKIP() << "cases skipped, needing a /dev of their own: " << skipped;
}

// A reader that goes away ends the run as it ends the standard tools, by SIGPIPE and without a
// word; what the run was replacing keeps its old content. Unless SIGPIPE was ignored when the tool
// started: then it is a write error like any other.
TEST(CommandLine, ReaderThatGoesAway) {
  // Whichever output loses its reader, the outputs that go to files must keep their old content.
  // So nothing may be renamed into place before the output to the pipe has been written.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool pipe_ignored = false;
    bool private_dev = false;  // it names files of /dev
  } cases[] = {
      {.what = "the report", .arguments = {"-o", "-", "--json=S.JSON", "T.TBL"}},
      {.what = "the summary",
       .arguments = {"-o", "R.RPT", "--json=/dev/stdout", "T.TBL"},
       .private_dev = true},
      {.what = "SIGPIPE ignored at the start",
       .arguments = {"--json=S.JSON", "T.TBL"},
       .pipe_ignored = true},
  };
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Invocation invocation{
        .arguments = c.arguments, .console = Console::closed_pipe, .private_dev = c.private_dev};
    if (!can_run_here(invocation)) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("R.RPT", "old report\n");
    dir.put("S.JSON", "{}\n");
    const std::map<std::string, std::string> before = dir.files();
    // An ignored signal stays ignored across exec, so the tool starts with SIGPIPE ignored, as it
    // would under a parent that ignores it. Its writes then fail with EPIPE, and the run goes on
    // to report that.
    if (c.pipe_ignored) invocation.ignored_signals = {SIGPIPE};
    const RunResult result = run_tool(dir, invocation);
    if (c.pipe_ignored) {
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.errors, "vorndal-filter: cannot write report on standard output: " +
                                   std::string(std::strerror(EPIPE)) + "\n");
    } else {
      // Ended by the signal itself, which is why no message is expected: a shell pipeline sees the
      // same end as from other tools.
      EXPECT_EQ(result.signal, SIGPIPE);
      EXPECT_EQ(result.errors, "");
    }
    EXPECT_EQ(dir.files(), before) << "old content kept, no temporary file left";
  }
  if (skipped > 0) GTEST_SKIP() << "cases skipped, needing a /dev of their own: " << skipped;
}

// A closed standard stream is named as closed, and never taken by a file the run opens.
TEST(CommandLine, ClosedStandardStreams) {
  // open gives the lowest free number, so with 0, 1 or 2 closed a file the run opens could become
  // a standard stream. The last case closes all three and still needs a correct report in R.RPT.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    // Descriptor numbers closed for the tool. The case with /dev/fd/7 lists none, since 7 is
    // simply not open, and its message speaks of a descriptor rather than a standard stream.
    std::vector<int> closed = {};
    int status = 2;
    std::string errors = "";
    bool private_dev = false;  // it names files of /dev
  } cases[] = {
      {.what = "the report on a closed standard output",
       .arguments = {"T.TBL"},
       .closed = {1},
       .errors = "cannot write report on standard output: standard output is closed"},
      {.what = "the summary by the name of a closed standard output",
       .arguments = {"-o", "R.RPT", "--json=/dev/stdout", "T.TBL"},
       .closed = {1},
       .errors = "cannot write summary '/dev/stdout': standard output is closed",
       .private_dev = true},
      {.what = "a descriptor that is not open",
       .arguments = {"-o", "R.RPT", "--json=/dev/fd/7", "T.TBL"},
       .errors = "cannot write summary '/dev/fd/7': descriptor 7 is closed",
       .private_dev = true},
      {.what = "help on a closed standard output",
       .arguments = {"--help"},
       .closed = {1},
       .errors = "cannot write help: standard output is closed"},
      {.what = "the table on a closed standard input",
       .arguments = {"-o", "R.RPT", "-"},
       .closed = {0},
       .errors = "cannot read table on standard input: standard input is closed"},
      {.what = "a report by name, with every standard stream closed",
       .arguments = {"-t10", "-o", "R.RPT", "T.TBL"},
       .closed = {0, 1, 2},
       .status = 0},
  };
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Invocation invocation{
        .arguments = c.arguments, .closed = c.closed, .private_dev = c.private_dev};
    if (!can_run_here(invocation)) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.put("T.TBL", example);
    const RunResult result = run_tool(dir, invocation);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.errors.empty() ? "" : "vorndal-filter: " + c.errors + "\n");
    std::map<std::string, std::string> left = {{"T.TBL", example}};
    // The one case that succeeds runs with -t10 and the default language, and the expected report
    // is made for that. Another successful case would need the same options.
    if (c.status == 0) left["R.RPT"] = dialogue_report(example, "10", "C");
    EXPECT_EQ(dir.files(), left);
  }
  if (skipped > 0) GTEST_SKIP() << "cases skipped, needing a /dev of their own: " << skipped;
}

// A file that cannot be replaced is named, with the reason no file can be made beside it (here
// whatever the system gives for a file of /sys: permission, or a read-only file system).
TEST(CommandLine, FileThatCannotBeReplacedSaysWhy) {
  // A regular file that exists in a directory where ordinarily no file can be made, so replacing
  // it by way of a new file beside it has to fail.
  const std::string file = "/sys/kernel/uevent_seqnum";
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) GTEST_SKIP() << "no " << file;
  const std::string probe = "/sys/kernel/.vorndal_filter_probe";
  // Tries what the tool will have to do, creating a file in that directory, to learn the system's
  // reason. O_EXCL makes sure that success means a new file, which is then removed, and the test
  // is skipped because its premise does not hold.
  if (const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); made >= 0) {
    ::close(made);
    ::unlink(probe.c_str());
    GTEST_SKIP() << "files can be made in /sys/kernel";
  }
  // Copied before any other call, since those that follow may change errno. This point is reached
  // only when the probe could not be created, so errno holds that reason.
  const int reason = errno;
  ScratchDir dir;
  dir.put("T.TBL", example);
  const RunResult result = run_tool(dir, {.arguments = {"-o", file, "T.TBL"}});
  EXPECT_EQ(result.status, 2);
  // ENOENT for a directory that plainly exists would mislead a user, so the tool words that reason
  // differently, as it does for /proc/version above. Any other reason is passed on in the system's
  // words.
  const std::string why = reason == ENOENT ? "not a regular file of a normal directory"
                                           : "cannot create a file in directory '/sys/kernel': " +
                                                 std::string(std::strerror(reason));
  EXPECT_EQ(result.errors, "vorndal-filter: cannot replace report '" + file + "': " + why + "\n");
}

// With standard error closed, a file the run opens could take its number, and a diagnostic would
// then be written into it: here into the report's FIFO, after the report's first lines.
TEST(CommandLine, ClosedStandardErrorTakesNoFileOfTheRun) {
  ScratchDir dir;
  dir.put("BAD.TBL", "src_a                c\r\n" + row("bad_row", "x 5"));
  ASSERT_EQ(::mkfifo((dir.path() / "R.FIFO").c_str(), 0600), 0);
  // The reading end is opened first. With O_NONBLOCK that returns at once without a writer, and
  // the tool, finding a reader there, does not wait when it opens the FIFO.
  const File reader(::open((dir.path() / "R.FIFO").c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.is_open());
  const RunResult result =
      run_tool(dir, {.arguments = {"-o", "R.FIFO", "-"}, .input_file = "BAD.TBL", .closed = {2}});
  EXPECT_EQ(result.status, 2);
  // The run is over, so the FIFO has no writer left, and drain stops after what was buffered.
  const std::string report = drain(reader.fd());
  EXPECT_EQ(report.find("vorndal-filter"), std::string::npos) << report;
  // Shows that part of the report did arrive. Without it, the check above would also pass on an
  // empty FIFO.
  EXPECT_NE(report.find("Files in:  -\r\n"), std::string::npos) << report;
}

#ifdef VORNDAL_FAULT_LIBRARY
// The environment that has the fault library make the `at`-th call of `call` fail with EIO, once
// or from then on.
std::vector<std::string> fault(const std::string& call, int at, bool always = false) {
  // Calls are counted from 1, so fault("rename", 2) spares the report's rename and hits the
  // summary's. With `always` every later call of that name fails as well, which also disturbs the
  // clean-up that follows the first failure. The library's path is joined as a literal, so the
  // macro must be one.
  return {"LD_PRELOAD=" VORNDAL_FAULT_LIBRARY, "VORNDAL_FAULT_CALL=" + call,
          "VORNDAL_FAULT_AT=" + std::to_string(at), "VORNDAL_FAULT_ERROR=EIO",
          std::string("VORNDAL_FAULT_REPEAT=") + (always ? "always" : "once")};
}

// The names in `files` but for those of `known`.
std::vector<std::string> others(const std::map<std::string, std::string>& files,
                                const std::map<std::string, std::string>& known) {
  // Compares names only, so the contents in `known` do not matter. The result is in the map's
  // order, sorted by name.
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    if (!known.contains(name)) names.push_back(name);
  }
  return names;
}

// The report and the summary go into place together: a rename that fails puts back what is in
// place already, and a file left behind fails the run and is named. The failures are made by the
// fault library; the report is renamed first, then the summary.
TEST(CommandLine, OutputsGoInPlaceTogetherOrNotAtAll) {
  // The cases depend on the tool's order of calls: the earlier report is kept by link, the report
  // renamed, the summary renamed, the kept file unlinked. If that order or the number of closes
  // before the table's changes, the numbers given to fault must change with it.
  const std::string report = dialogue_report(example, "10", "C");
  const std::string io_error = std::strerror(EIO);
  // What a file may hold after the run. `nothing` means that it does not exist, which is not the
  // same as an empty file.
  enum class Holds { earlier, complete, nothing };
  // Restoring the report takes a third rename. When the second one fails once, the third succeeds
  // and the old report is back. When all from the second on fail, the new report stays in place
  // and the old one survives under its temporary name, which the message must give.
  const struct {
    const char* what;
    std::vector<std::string> environment = {};
    bool earlier_report = true;  // else there is no R.RPT before the run
    int status = 2;
    std::string errors = "";         // KEPT: the file that stays, holding the earlier report
    Holds report = Holds::earlier;   // R.RPT after the run
    Holds summary = Holds::earlier;  // S.JSON after the run
  } cases[] = {
      {.what = "no fault", .status = 0, .report = Holds::complete, .summary = Holds::complete},
      {.what = "the summary's rename fails: the earlier report is put back",
       .environment = fault("rename", 2),
       .errors = "cannot replace summary 'S.JSON': " + io_error},
      {.what = "the summary's rename fails, the report was new: it goes again",
       .environment = fault("rename", 2),
       .earlier_report = false,
       .errors = "cannot replace summary 'S.JSON': " + io_error,
       .report = Holds::nothing},
      {.what = "the summary's rename fails, and so does putting the report back",
       .environment = fault("rename", 2, true),
       .errors = "cannot replace summary 'S.JSON': " + io_error +
                 "; cannot put back the earlier report 'R.RPT': " + io_error +
                 ", which is kept as 'KEPT'",
       .report = Holds::complete},
      {.what = "the table's close fails: nothing is replaced",
       .environment = fault("close", 3),
       .errors = "cannot close table 'T.TBL': " + io_error},
      {.what = "the earlier report cannot be kept",
       .environment = fault("link", 1),
       .errors = "cannot keep the earlier report 'R.RPT' under a temporary name: " + io_error},
      {.what = "the kept report cannot be removed once all is in place",
       .environment = fault("unlink", 1, true),
       .errors = "cannot remove 'KEPT': " + io_error +
                 ", where the earlier file was kept until every output was in place",
       .report = Holds::complete,
       .summary = Holds::complete},
  };
  // Filled by the first case and used as the complete summary by all of them, so the case without
  // a fault has to stay first.
  std::string summary;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("S.JSON", "{}\n");
    if (c.earlier_report) dir.put("R.RPT", "old report\n");
    const RunResult result =
        run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=S.JSON", "T.TBL"},
                       .environment = c.environment});
    if (summary.empty()) summary = dir.get("S.JSON").value_or("");
    EXPECT_EQ(result.status, c.status);
    std::map<std::string, std::string> files = dir.files();
    // The three names a run may leave. Their values are placeholders, as others() looks at names
    // alone.
    const std::map<std::string, std::string> known = {
        {"T.TBL", example}, {"R.RPT", ""}, {"S.JSON", ""}};
    const std::vector<std::string> left = others(files, known);
    std::string errors = c.errors.empty() ? "" : "vorndal-filter: " + c.errors + "\n";
    // The kept file's full name cannot be known beforehand. It is taken from the directory,
    // checked for its content and its beginning, and then put in place of the 4 characters of
    // KEPT, so that the message is still compared whole.
    if (const std::size_t kept = errors.find("KEPT"); kept != std::string::npos) {
      ASSERT_EQ(left.size(), 1u) << "one file stays, holding the earlier report";
      EXPECT_EQ(files[left[0]], "old report\n");
      EXPECT_EQ(left[0].rfind(".R.RPT.", 0), 0u);
      errors.replace(kept, 4, "./" + left[0]);
      files.erase(left[0]);
    } else {
      EXPECT_EQ(left, std::vector<std::string>{}) << "no other file stays";
    }
    EXPECT_EQ(result.errors, errors);
    // Turns the expected state into what dir.get returns: a string for a file that exists, an
    // empty optional for one that does not.
    const auto holds = [&](Holds what, const std::string& earlier, const std::string& complete) {
      return what == Holds::earlier    ? std::optional(earlier)
             : what == Holds::complete ? std::optional(complete)
                                       : std::nullopt;
    };
    // Without an earlier report there is nothing to go back to, so such a case expects no R.RPT
    // whatever its `report` member says.
    EXPECT_EQ(dir.get("R.RPT"),
              holds(c.earlier_report ? c.report : Holds::nothing, "old report\n", report));
    EXPECT_EQ(dir.get("S.JSON"), holds(c.summary, "{}\n", summary));
  }
}

// An input's close that fails is named by the input's role, whatever its name: a table named
// "standard output" is no output. The failures are made by the fault library: with the report on
// standard output, its descriptor is closed first, then the table; a baseline is closed first.
TEST(CommandLine, CloseFailuresNameTheInputByItsRole) {
  const std::string io_error = std::strerror(EIO);
  // The first two cases run the same command and differ only in which close fails. The messages
  // must tell the report from the table although the table's name reads like the output's.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    // Which close call of the run fails, counted from 1. Any close added earlier in the tool
    // shifts these numbers.
    int close;
    std::string errors;
  } cases[] = {
      {.what = "a table named as standard output",
       .arguments = {"-t10", "standard output"},
       .close = 2,
       .errors = "cannot close table 'standard output': " + io_error},
      {.what = "the report on standard output, beside that table",
       .arguments = {"-t10", "standard output"},
       .close = 1,
       .errors = "cannot write report on standard output: " + io_error},
      {.what = "a baseline",
       .arguments = {"-t10", "--baseline=B.JSON", "-o", "R.RPT", "T.TBL"},
       .close = 1,
       .errors = "cannot close baseline 'B.JSON': " + io_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("standard output", example);
    dir.put("B.JSON", "{\"version\": 2, \"threshold\": 10, \"rows\": []}\n");
    // None of the cases has an R.RPT beforehand, so the comparison at the end also shows that the
    // baseline case did not create one.
    const std::map<std::string, std::string> before = dir.files();
    const RunResult result =
        run_tool(dir, {.arguments = c.arguments, .environment = fault("close", c.close)});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.errors + "\n");
    EXPECT_EQ(dir.files(), before);
  }
}

// Interrupted while the temporary files cannot be removed: the run fails and names them.
TEST(CommandLine, InterruptedWithTemporaryFilesThatStay) {
  ScratchDir dir;
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  // Each unlink in the tool fails from the first on, so the temporary files of report and summary
  // cannot be removed when the signal comes.
  StartedTool tool(dir, {.arguments = {"-o", "R.RPT", "--json=S.JSON", "-"},
                         .input_fd = feed[0],
                         .environment = fault("unlink", 1, true)});
  ::close(feed[0]);
  ASSERT_TRUE(send_and_wait(feed[1], "first source line\r\n"));
  tool.send(SIGTERM);
  const std::optional<RunResult> result = tool.finish(10s);
  ::close(feed[1]);
  ASSERT_TRUE(result.has_value());
  // The status is 2 instead of an end by SIGTERM: leaving files behind counts as a failure that
  // has to be told, and it outranks the usual end by the same signal.
  EXPECT_EQ(result->status, 2);
  // The directory was empty before the run, so with nothing known every name is one the tool left.
  const std::vector<std::string> left = others(dir.files(), {});
  ASSERT_EQ(left.size(), 2u);
  const std::string reason = std::strerror(EIO);
  // The message names the report's file before the summary's. The two are told apart by their
  // beginning, so the order in which the directory lists them does not matter.
  const std::string first = left[0].starts_with(".R.RPT.") ? left[0] : left[1];
  const std::string second = left[0].starts_with(".R.RPT.") ? left[1] : left[0];
  EXPECT_EQ(result->errors, "vorndal-filter: cannot remove temporary file './" + first +
                                "': " + reason + "; cannot remove temporary file './" + second +
                                "': " + reason + "\n");
}
#endif

// A FIFO is written directly, once its reader has come.
TEST(CommandLine, FifoReportWaitsForItsReader) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(::mkfifo((dir.path() / "R.FIFO").c_str(), 0600), 0);
  // Started without waiting for its end, because opening a FIFO for writing blocks until a reader
  // has come, and this test is that reader.
  StartedTool tool(dir,
                   {.arguments = {"-t", "10", "-o", "R.FIFO", "T.TBL"}, .input_file = "/dev/null"});
  std::this_thread::sleep_for(200ms);  // the tool waits for a reader meanwhile
  // Read without waiting, so that a tool that never writes fails the test instead of hanging it.
  const int reader = ::open((dir.path() / "R.FIFO").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string report;
  // -2 stands for "not ended yet" and lies outside the exit statuses a process can give, so a tool
  // that never finishes fails the comparison with 0 below.
  int status = -2;
  // At most 1000 turns, of which those without data wait 10 ms, so the loop gives up after about
  // ten seconds.
  for (int i = 0; i < 1000 && status == -2; ++i) {
    char bytes[4096];
    // Both 0, no writer at the moment, and -1, a writer without data, mean only that there is
    // nothing to read now. Neither shows that the report is complete, so the tool's end is asked
    // for instead.
    if (const ssize_t got = ::read(reader, bytes, sizeof bytes); got > 0) {
      report.append(bytes, got);
      continue;
    }
    if (const std::optional<RunResult> ended = tool.finish(0ms)) {
      status = ended->status;
      // The tool may have written more between the last read and its end. With the writer gone,
      // reading on until 0 collects that rest.
      for (ssize_t got; (got = ::read(reader, bytes, sizeof bytes)) > 0;) report.append(bytes, got);
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  ::close(reader);
  // Reached when the loop gave up. The reader is closed by now, so a tool blocked in a write is
  // released, and it gets ten more seconds to end.
  if (status == -2) {
    if (const std::optional<RunResult> ended = tool.finish(10s)) status = ended->status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, dialogue_report(example, "10", "C"));
}

}  // namespace
}  // namespace vorndal::testing
