// The command line as scripts meet it: the same report as the dialogue, a diagnostic naming the
// file and line of every failure, the exit statuses, outputs replaced whole or not at all, and the
// options that ask for no report.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/tables.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

using namespace std::chrono_literals;

const std::string example = fixture("EXAMPLE.TBL");
const std::string hint = "Try 'vorndal-filter --help' for more information.\n";
const std::string long_report_name = std::string(246, 'R') + ".RPT";
// What the command line says of the rough table's source-file line after its stop line.
const std::string after_stop_line =
    "vorndal-filter: T.TBL:12: warning: text after the TOTALS line is not read\n";

TEST(CommandLine, ReportsEqualTheDialogues) {
  const struct {
    const char* what;
    std::string table;
    std::string threshold;  // the dialogue's answers
    std::string language;
    std::vector<std::string> arguments;  // the same, on the command line
    std::string earlier = "";            // the report before the command line's run, if any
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
      {.what = "a report name of 250 characters, near the longest a directory holds",
       .table = example,
       .threshold = "10",
       .language = "C",
       .arguments = {"-t10", "-o", long_report_name, "T.TBL"},
       .report = long_report_name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    if (!c.earlier.empty()) dir.put(c.report, c.earlier);
    const RunResult result = run_tool(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, "") << "no banner, no prompts";
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(dir.get(c.report), dialogue_report(c.table, c.threshold, c.language));
    const std::map<std::string, std::string> left = {{c.report, dir.get(c.report).value_or("")},
                                                     {"T.TBL", c.table}};
    EXPECT_EQ(dir.files(), left) << "no temporary file stays";
  }
}

// The table and the report by "-", and the title line showing the name as given.
TEST(CommandLine, StandardInputAndOutput) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  const std::string from_file = dialogue_report(example, "10", "C");
  std::string from_input = from_file;
  from_input.replace(from_input.find("Files in:  T.TBL"), 16, "Files in:  -");

  const RunResult to_output = run_tool(dir, {.arguments = {"-t", "10", "T.TBL"}});
  EXPECT_EQ(to_output.status, 0);
  EXPECT_EQ(to_output.console, from_file);

  const RunResult both =
      run_tool(dir, {.arguments = {"-t", "10", "-o", "-", "-"}, .input = example});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.console, from_input);
  EXPECT_EQ(both.errors, "");

  const RunResult device =
      run_tool(dir, {.arguments = {"-"}, .input_file = "T.TBL", .output_file = "/dev/null"});
  EXPECT_EQ(device.status, 0) << "a device as report loses nothing: " << device.errors;
  const RunResult nothing =
      run_tool(dir, {.arguments = {"-"}, .input_file = "/dev/null", .output_file = "/dev/null"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_EQ(nothing.errors,
            "vorndal-filter: standard input: not a VORNDAL table (no FILE NAME heading line)\n");

  const RunResult names_kept = run_tool(dir, {.arguments = {"-t", "10", "./T.TBL"}});
  EXPECT_NE(names_kept.console.find("Files in:  ./T.TBL\r\n"), std::string::npos);
}

// Every failure leaves the directory as it was, an existing report included, and says what failed
// in one line.
TEST(CommandLine, DiagnosticsNameTheFileAndLine) {
  const std::string bad_field =
      "src_a                c\r\npage\f" + std::string(150, 'L') + "\r\n" + row("bad_row", "x 5");
  const struct {
    const char* what;
    std::map<std::string, std::string> files = {};
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {.what = "no table",
       .arguments = {"-o", "R.RPT", "NOPE.TBL"},
       .errors = "cannot open table 'NOPE.TBL': No such file or directory"},
      {.what = "table is a directory",
       .files = {{"SUB/x", ""}},
       .arguments = {"-o", "R.RPT", "SUB"},
       .errors = "cannot open table 'SUB': Is a directory"},
      {.what = "threshold abc",
       .arguments = {"-t", "abc", "-o", "R.RPT", "T.TBL"},
       .errors = "threshold 'abc' is not a number"},
      {.what = "threshold empty",
       .arguments = {"--threshold=", "-o", "R.RPT", "T.TBL"},
       .errors = "threshold '' is not a number"},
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
      {.what = "a baseline with a number where its rows belong",
       .files = {{"B.JSON", "{\"version\": 2, \"threshold\": 10,\n \"rows\": 4}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "B.JSON:2:10: not a vorndal-filter summary: rows is 4, not an array"},
      {.what = "a baseline of a newer version",
       .files = {{"B.JSON", "{\"version\": 3, \"threshold\": 10, \"rows\": []}\n"}},
       .arguments = {"--baseline=B.JSON", "-t", "10", "-o", "R.RPT", "T.TBL"},
       .errors = "B.JSON:1:13: summary version 3 is newer than this vorndal-filter reads (2)"},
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
      {.what = "report on a full disk",
       .arguments = {"-o", "/dev/full", "T.TBL"},
       .errors = "cannot write report '/dev/full': No space left on device"},
      {.what = "summary on a full disk: the report is not replaced either",
       .arguments = {"-o", "R.RPT", "--json=/dev/full", "T.TBL"},
       .errors = "cannot write summary '/dev/full': No space left on device"},
      {.what = "summary over the report",
       .arguments = {"-o", "R.RPT", "--json=R.RPT", "T.TBL"},
       .errors = "summary 'R.RPT' is the report itself"},
      {.what = "summary over a report not yet there",
       .arguments = {"-o", "NEW.RPT", "--json=NEW.RPT", "T.TBL"},
       .errors = "summary 'NEW.RPT' is the report itself"},
      {.what = "page over the report",
       .arguments = {"-o", "R.RPT", "--html=R.RPT", "T.TBL"},
       .errors = "page 'R.RPT' is the report itself"},
      {.what = "page over a summary not yet there",
       .arguments = {"-o", "R.RPT", "--json=S.JSON", "--html=S.JSON", "T.TBL"},
       .errors = "page 'S.JSON' is the summary itself"},
      {.what = "page on a full disk: the report and the summary are not replaced either",
       .files = {{"S.JSON", "old summary\n"}},
       .arguments = {"-o", "R.RPT", "--json=S.JSON", "--html=/dev/full", "T.TBL"},
       .errors = "cannot write page '/dev/full': No space left on device"},
      {.what = "page in a directory that does not exist",
       .arguments = {"-o", "R.RPT", "--html=NODIR/P.HTML", "T.TBL"},
       .errors = "cannot create page in directory 'NODIR': No such file or directory"},
      {.what = "a table that fails late leaves an earlier page as it was",
       .files = {{"BIG.TBL", bad_field}, {"P.HTML", "old page\n"}},
       .arguments = {"-o", "R.RPT", "--html=P.HTML", "BIG.TBL"},
       .errors = "BIG.TBL:4: complexity field 'x 5' is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::map<std::string, std::string> before = {{"T.TBL", example}, {"R.RPT", "old report\n"}};
    for (const auto& [name, bytes] : c.files) {
      dir.put(name, bytes);
      if (name.find('/') == std::string::npos) before[name] = bytes;
    }
    for (const auto& [name, bytes] : before) dir.put(name, bytes);
    const RunResult result = run_tool(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.errors + "\n");
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(dir.files(), before);
  }
}

TEST(CommandLine, UsageErrors) {
  const struct {
    std::vector<std::string> arguments;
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
    EXPECT_EQ(dir.files().size(), 1u);
  }
}

TEST(Arguments, HelpVersionAndAnythingElse) {
  ScratchDir dir;
  const RunResult help = run_tool(dir, {.arguments = {"--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.console.rfind("Usage: vorndal-filter\n", 0), 0u);
  EXPECT_NE(help.console.find("Exit status: 0 complete report, 1 interrupted, 2 failure."),
            std::string::npos);
  EXPECT_EQ(help.errors, "");

  const RunResult version = run_tool(dir, {.arguments = {"--version"}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.console, "vorndal-filter " VORNDAL_VERSION "\n");

  const RunResult other = run_tool(dir, {.arguments = {"-x"}, .input = "T.TBL\n"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.console, "") << "no dialogue";
  EXPECT_EQ(other.errors,
            "vorndal-filter: unrecognized option '-x'\n"
            "Try 'vorndal-filter --help' for more information.\n");
}

TEST(CommandLine, ExitStatuses) {
  const std::string zero_only = heading() + source("src_a") + row("zero_rt", "  0");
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
    EXPECT_EQ(dir.get("R.RPT").has_value(), c.status != 2);
  }
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode;
}

// A link names the file replaced and stays a link; permission bits are kept; other hard links keep
// the old text; a new report follows the umask.
TEST(CommandLine, ReplacingKeepsLinksAndPermissions) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  dir.put("sub/TARGET.RPT", "old report\n");
  ASSERT_EQ(::chmod((dir.path() / "sub/TARGET.RPT").c_str(), 0640), 0);
  ASSERT_EQ(::link((dir.path() / "sub/TARGET.RPT").c_str(), (dir.path() / "OTHER.RPT").c_str()), 0);
  ASSERT_EQ(::symlink("sub/TARGET.RPT", (dir.path() / "LINK.RPT").c_str()), 0);
  ASSERT_EQ(::symlink("NEW.RPT", (dir.path() / "sub/DANGLING.RPT").c_str()), 0);
  const std::string report = dialogue_report(example, "10", "C");

  ASSERT_EQ(run_tool(dir, {.arguments = {"-t", "10", "-o", "LINK.RPT", "T.TBL"}}).status, 0);
  EXPECT_TRUE(S_ISLNK(mode_of(dir.path() / "LINK.RPT")));
  EXPECT_EQ(dir.get("sub/TARGET.RPT"), report);
  EXPECT_EQ(mode_of(dir.path() / "sub/TARGET.RPT") & 07777, 0640u);
  EXPECT_EQ(dir.get("OTHER.RPT"), "old report\n");

  ASSERT_EQ(run_tool(dir, {.arguments = {"-t", "10", "-o", "sub/DANGLING.RPT", "T.TBL"}}).status,
            0);
  EXPECT_TRUE(S_ISLNK(mode_of(dir.path() / "sub/DANGLING.RPT")));
  EXPECT_EQ(dir.get("sub/NEW.RPT"), report);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(dir.path() / "sub/NEW.RPT") & 07777, 0666u & ~mask);

  const std::map<std::string, std::string> left = {
      {"LINK.RPT", report}, {"OTHER.RPT", "old report\n"}, {"T.TBL", example}};
  EXPECT_EQ(dir.files(), left) << "no temporary file stays";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "sub"), {}), 3);
}

// The page beside the other outputs: it replaces an earlier page whole, is the same in a file as on
// standard output, and changes nothing of the report or the summary; against a baseline it tells
// each row's change.
TEST(CommandLine, PageBesideTheReportAndTheSummary) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  dir.put("P.HTML", std::string(20000, '~') + "\n");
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
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page.substr(0, 100);
  EXPECT_TRUE(page.ends_with("</html>\n"));
  EXPECT_EQ(page.find('~'), std::string::npos) << "nothing of the earlier page stays";
  EXPECT_NE(page.find("<dd id=\"at-or-above\">4</dd>"), std::string::npos);
  EXPECT_NE(page.find("<tr data-line=\"9\"><td>lexer.c</td>"), std::string::npos)
      << "the source files are listed";

  const RunResult on_output =
      run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--html", "-", "T.TBL"}});
  EXPECT_EQ(on_output.status, 0);
  EXPECT_EQ(on_output.console, page);

  // The example's own summary as its baseline, with parse_expr lowered to 12 there.
  std::string baseline = dir.get("S.JSON").value_or("");
  baseline.replace(baseline.find("\"complexity\":14"), 15, "\"complexity\":12");
  dir.put("B.JSON", baseline);
  const RunResult compared = run_tool(
      dir, {.arguments = {"-t10", "-o", "R.RPT", "--baseline=B.JSON", "--html=-", "T.TBL"}});
  EXPECT_EQ(compared.status, 0) << compared.errors;
  EXPECT_NE(compared.console.find("<dd id=\"count-worse\">1</dd>"), std::string::npos);
  EXPECT_NE(compared.console.find("<dd id=\"count-same\">3</dd>"), std::string::npos);
  EXPECT_NE(compared.console.find(">worse (was 12)</td>"), std::string::npos);
}

// The table, under any name, and the file standard input reads are never an output.
TEST(CommandLine, NoOutputReplacesTheTableOrStandardInput) {
  const struct {
    const char* what;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", example);
    dir.put("IN.TXT", "what standard input reads\n");
    ASSERT_EQ(::link((dir.path() / "T.TBL").c_str(), (dir.path() / "HARD.TBL").c_str()), 0);
    ASSERT_EQ(::symlink("T.TBL", (dir.path() / "SOFT.TBL").c_str()), 0);
    const std::map<std::string, std::string> before = dir.files();
    const RunResult result = run_tool(dir, c.invocation);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.error + "\n");
    EXPECT_EQ(dir.files(), before);
  }
}

// A table that stops arriving: the interrupt ends the run, the existing report, summary and page
// stay as they were, and no temporary file is left.
TEST(CommandLine, InterruptLeavesEveryFileAsItWas) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    dir.put("R.RPT", "old report\n");
    dir.put("S.JSON", "{}\n");
    dir.put("P.HTML", "old page\n");
    const std::map<std::string, std::string> before = dir.files();
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    StartedTool tool(dir, {.arguments = {"-o", "R.RPT", "--json=S.JSON", "--html=P.HTML", "-"},
                           .input_fd = feed[0]});
    ::close(feed[0]);
    ASSERT_TRUE(send_and_wait(feed[1], "first source line\r\n" + row("some_rt", " 40")));
    tool.send(sig);
    const std::optional<RunResult> result = tool.finish(10s);
    ASSERT_TRUE(result.has_value()) << "the interrupt ends the run";
    EXPECT_EQ(result->status, 1);
    ::close(feed[1]);
    EXPECT_EQ(dir.files(), before);
  }
}

// A FIFO is written directly, once its reader has come.
TEST(CommandLine, FifoReportWaitsForItsReader) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(::mkfifo((dir.path() / "R.FIFO").c_str(), 0600), 0);
  StartedTool tool(dir,
                   {.arguments = {"-t", "10", "-o", "R.FIFO", "T.TBL"}, .input_file = "/dev/null"});
  std::this_thread::sleep_for(200ms);  // the tool waits for a reader meanwhile
  // Read without waiting, so that a tool that never writes fails the test instead of hanging it.
  const int reader = ::open((dir.path() / "R.FIFO").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string report;
  int status = -2;
  for (int i = 0; i < 1000 && status == -2; ++i) {
    char bytes[4096];
    if (const ssize_t got = ::read(reader, bytes, sizeof bytes); got > 0) {
      report.append(bytes, got);
      continue;
    }
    if (const std::optional<RunResult> ended = tool.finish(0ms)) {
      status = ended->status;
      for (ssize_t got; (got = ::read(reader, bytes, sizeof bytes)) > 0;) report.append(bytes, got);
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  ::close(reader);
  if (status == -2) {
    if (const std::optional<RunResult> ended = tool.finish(10s)) status = ended->status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, dialogue_report(example, "10", "C"));
}

}  // namespace
}  // namespace vorndal::testing
