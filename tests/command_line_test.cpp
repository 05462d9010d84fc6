// The command line as scripts meet it: the same report as the dialogue, a diagnostic naming the
// file and line of every failure, the exit statuses, outputs replaced whole or not at all, and the
// JSON summary read back with a real parser.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "report/json_text.h"
#include "text/integer_text.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

const std::string example = fixture("EXAMPLE.TBL");
const std::string hint = "Try 'vorndal-filter --help' for more information.\n";

// A routine row of `complexity` (three characters, positions 17..19) named `name`.
std::string row(const std::string& name, const std::string& complexity) {
  std::string line = "  " + name;
  line.resize(16, ' ');
  return line + complexity + "    3       9   12     14      2      3      19 11  16\r\n";
}

// `line` with a form feed in place of its CR LF.
std::string page_break(std::string line) {
  return line.replace(line.size() - 2, 2, "\f");
}

// A source-file line naming `name` in positions 1..21.
std::string source(std::string name) {
  name.resize(21, ' ');
  return name + "c        3    64     90     12     20     122   9  16\r\n";
}

// A table no VORNDAL run writes cleanly: a source-file line longer than 100 characters whose second
// piece is a source-file line of its own, a page break, a file-level row, rows of complexity 0 and
// below, a complexity with an exponent, and lines after the stop line.
const std::string rough_table =
    "FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT\r\n"
    "\r\n"
    "alpha                c        4   118    164     21     37     222   9  17" +
    std::string(60, '#') + "\r\n" +
    "  global/file     0    0       6   10     10      0      4      14  0  29\r\n" +
    row("zero_rt", "  0") + page_break(row("minus_rt", " -1")) + source("beta") +
    row("expo_rt", "2E1") + row("big_rt", "999") + row("small_rt", "  3") +
    "  TOTALS        213  251     172  251    273     33     44     350\r\n" + source("gamma");

std::string dialogue_report(const std::string& table, const std::string& threshold,
                            const std::string& language) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  const RunResult result = run_tool(dir, "T.TBL\nR.RPT\n" + threshold + "\n" + language + "\n");
  EXPECT_EQ(result.status, 0);
  return dir.get("R.RPT").value_or("(no report)");
}

TEST(CommandLine, ReportsEqualTheDialogues) {
  const struct {
    const char* what;
    std::string table;
    std::string threshold;  // the dialogue's answers
    std::string language;
    std::vector<std::string> arguments;  // the same, on the command line
    std::string earlier = "";            // R.RPT before the command line's run, if any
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
       .table = rough_table,
       .threshold = "0",
       .language = "c",
       .arguments = {"--threshold=0", "-l", "c", "-o", "R.RPT", "--", "T.TBL"}},
      {.what = "rough table, based threshold, Ada",
       .table = rough_table,
       .threshold = "16#14#",
       .language = "ada",
       .arguments = {"-lada", "-t", "16#14#", "-oR.RPT", "T.TBL"}},
      {.what = "empty table",
       .table = "",
       .threshold = "5",
       .language = "C",
       .arguments = {"-t", "5", "-o", "R.RPT", "T.TBL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    if (!c.earlier.empty()) dir.put("R.RPT", c.earlier);
    const RunResult result = run_tool_with(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, "") << "no banner, no prompts";
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(dir.get("R.RPT"), dialogue_report(c.table, c.threshold, c.language));
    const std::map<std::string, std::string> left = {{"R.RPT", *dir.get("R.RPT")},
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

  const RunResult to_output = run_tool_with(dir, {.arguments = {"-t", "10", "T.TBL"}});
  EXPECT_EQ(to_output.status, 0);
  EXPECT_EQ(to_output.console, from_file);

  const RunResult both =
      run_tool_with(dir, {.arguments = {"-t", "10", "-o", "-", "-"}, .input = example});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.console, from_input);
  EXPECT_EQ(both.errors, "");

  const RunResult device = run_tool_with(
      dir, {.arguments = {"-"}, .input_file = "/dev/null", .output_file = "/dev/null"});
  EXPECT_EQ(device.status, 0) << "a device as table and report loses nothing: " << device.errors;

  const RunResult names_kept = run_tool_with(dir, {.arguments = {"-t", "10", "./T.TBL"}});
  EXPECT_NE(names_kept.console.find("Files in:  ./T.TBL\r\n"), std::string::npos);
}

// Every failure leaves the directory as it was, an existing report included, and says what failed
// in one line.
TEST(CommandLine, DiagnosticsNameTheFileAndLine) {
  std::string too_many = "many                 c\r\n";
  for (int i = 0; i < 32768; ++i) too_many += row("r", "  1");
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
      {.what = "complexity no number, after a page break and a long line",
       .files = {{"BIG.TBL", bad_field}},
       .arguments = {"-o", "R.RPT", "BIG.TBL"},
       .errors = "BIG.TBL:4: complexity field 'x 5' is not a number"},
      {.what = "complexity too large",
       .files = {{"BIG.TBL", "src_a                c\r\n" + row("huge", "1E5")}},
       .arguments = {"-o", "R.RPT", "BIG.TBL"},
       .errors = "BIG.TBL:2: complexity field '1E5' is more than 32767"},
      {.what = "too many routines",
       .files = {{"BIG.TBL", too_many}},
       .arguments = {"-o", "R.RPT", "BIG.TBL"},
       .errors = "BIG.TBL:32769: more than 32767 routines to count"},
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
    const RunResult result = run_tool_with(dir, {.arguments = c.arguments});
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    dir.put("T.TBL", example);
    const RunResult result = run_tool_with(dir, {.arguments = c.arguments});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.error + "\n" + hint);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(dir.files().size(), 1u);
  }
}

TEST(CommandLine, ExitStatuses) {
  const std::string zero_only = "src_a                c\r\n" + row("zero_rt", "  0");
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
    const RunResult result = run_tool_with(dir, {.arguments = c.arguments});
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

  ASSERT_EQ(run_tool_with(dir, {.arguments = {"-t", "10", "-o", "LINK.RPT", "T.TBL"}}).status, 0);
  EXPECT_TRUE(S_ISLNK(mode_of(dir.path() / "LINK.RPT")));
  EXPECT_EQ(dir.get("sub/TARGET.RPT"), report);
  EXPECT_EQ(mode_of(dir.path() / "sub/TARGET.RPT") & 07777, 0640u);
  EXPECT_EQ(dir.get("OTHER.RPT"), "old report\n");

  ASSERT_EQ(
      run_tool_with(dir, {.arguments = {"-t", "10", "-o", "sub/DANGLING.RPT", "T.TBL"}}).status, 0);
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
    const RunResult result = run_tool_with(dir, c.invocation);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "vorndal-filter: " + c.error + "\n");
    EXPECT_EQ(dir.files(), before);
  }
}

struct SummaryRow {
  std::uint64_t line;
  std::optional<std::string> file;  // none: null
  std::string routine;
  int complexity;
};

// The range counts and routine rows that the report itself shows.
struct ReportFigures {
  int routines = -1;
  std::vector<int> counts;
  std::vector<std::string> rows;  // routine rows of the body
};

ReportFigures figures_of(const std::string& report) {
  ReportFigures figures;
  const std::string heading_end = "LINES  %   %  \r\n\r\n";
  std::size_t at = report.find(heading_end) + heading_end.size();
  const std::size_t body_end = report.find("\r\n\r\n\r\n     [ Those files");
  while (at < body_end) {
    const std::size_t end = report.find("\r\n", at);
    if (report[at] == ' ') figures.rows.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  const std::size_t profile = report.find("Complexity Profile:");
  figures.routines = std::stoi(report.substr(profile + 19));
  at = report.find("Count \r\n", profile) + 8;
  while (at < report.size()) {
    const std::size_t end = report.find("\r\n", at);
    figures.counts.push_back(std::stoi(report.substr(end - 5, 5)));
    at = end + 2;
  }
  return figures;
}

TEST(CommandLine, SummaryAgreesWithTheReport) {
  const std::string odd_names = row("before_any", " 12") + source("caf\xc3\xa9 \x01tab\t\"q\\") +
                                row("ol\xe9_latin1", " 30") + row("na\xc3\xafve", " 31") +
                                source("fran\xe7ois.c") + row("x", "  4");
  const struct {
    const char* what;
    std::string table;
    std::vector<std::string> options;
    std::string threshold;
    std::string language;
    std::vector<SummaryRow> rows;
  } cases[] = {
      {.what = "worked example",
       .table = example,
       .options = {"-t", "10"},
       .threshold = "10",
       .language = "C",
       .rows = {{6, "parser", "parse_expr", 14},
                {8, "parser", "parse_stmt", 57},
                {10, "lexer", "next_token", 123},
                {12, "lexer", "read_ident", 10}}},
      {.what = "rough table at 0: a row never counted, a page break, a long line",
       .table = rough_table,
       .options = {"-t0", "-l", "Ada"},
       .threshold = "0",
       .language = "Ada",
       .rows = {{5, std::string(21, '#'), "zero_rt", 0},
                {8, "beta", "expo_rt", 20},
                {9, "beta", "big_rt", 999},
                {10, "beta", "small_rt", 3}}},
      {.what = "names in UTF-8, Latin-1 and with control characters",
       .table = odd_names,
       .options = {"--threshold=1"},
       .threshold = "1",
       .language = "C",
       .rows = {{1, std::nullopt, "before_any", 12},
                {3, "caf\xc3\xa9 \x01tab\t\"q\\", "ol\xc3\xa9_latin1", 30},
                {4, "caf\xc3\xa9 \x01tab\t\"q\\", "na\xc3\xafve", 31},
                {6, "fran\xc3\xa7ois.c", "x", 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-o", "R.RPT", "--json=S.JSON", "T.TBL"});
    const RunResult result = run_tool_with(dir, {.arguments = arguments});
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string text = dir.get("S.JSON").value_or("");
    ASSERT_TRUE(text.ends_with("\n"));
    const json summary = json::parse(text);
    const ReportFigures report = figures_of(dir.get("R.RPT").value_or(""));
    EXPECT_EQ(dir.get("R.RPT"), dialogue_report(c.table, c.threshold, c.language));

    EXPECT_EQ(summary["table"], "T.TBL");
    EXPECT_EQ(summary["threshold"], std::stoi(c.threshold));
    EXPECT_EQ(summary["language"], c.language);
    EXPECT_EQ(summary["routines"], report.routines);
    ASSERT_EQ(summary["profile"].size(), 12u);
    const char* const labels[] = {"1..5",   "6..10",  "11..15", "16..20", "21..25",  "26..30",
                                  "31..35", "36..40", "41..45", "46..50", "51..100", "101.."};
    for (std::size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(summary["profile"][i]["range"], labels[i]);
      EXPECT_EQ(summary["profile"][i]["count"], report.counts.at(i));
    }
    EXPECT_EQ(summary["at_or_above"], report.rows.size());
    ASSERT_EQ(summary["rows"].size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE(i);
      const json& got = summary["rows"][i];
      EXPECT_EQ(got["line"], c.rows[i].line);
      if (c.rows[i].file) {
        EXPECT_EQ(got["file"], *c.rows[i].file);
      } else {
        EXPECT_TRUE(got["file"].is_null());
      }
      EXPECT_EQ(got["routine"], c.rows[i].routine);
      EXPECT_EQ(got["complexity"], c.rows[i].complexity);
      EXPECT_EQ(to_integer(report.rows.at(i).substr(16, 3)), c.rows[i].complexity);
    }
  }
}

// The summary alone on standard output, or beside a report there; and none after a failure.
TEST(CommandLine, SummaryOnStandardOutput) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  const RunResult alone =
      run_tool_with(dir, {.arguments = {"--json", "-", "-o", "R.RPT", "T.TBL"}});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(json::parse(alone.console)["rows"].size(), 2u) << "threshold 20";

  const RunResult beside =
      run_tool_with(dir, {.arguments = {"--json=S.JSON", "-t", "10", "T.TBL"}});
  EXPECT_EQ(beside.console, dialogue_report(example, "10", "C"));
  EXPECT_EQ(json::parse(dir.get("S.JSON").value_or(""))["at_or_above"], 4);

  dir.put("BAD.TBL", row("bad", "x 5"));
  const RunResult failed =
      run_tool_with(dir, {.arguments = {"--json=-", "-o", "R2.RPT", "BAD.TBL"}});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.console, "");
}

TEST(JsonText, Utf8AsItIsAndLatin1Otherwise) {
  const struct {
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {.bytes = "parse_expr", .decoded = "parse_expr"},
      {.bytes = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       .decoded = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {.bytes = "caf\xe9", .decoded = "caf\xc3\xa9"},
      {.bytes = "\xc3\xa9\xe9",
       .decoded = "\xc3\x83\xc2\xa9\xc3\xa9"},               // one bad byte: all Latin-1
      {.bytes = "\xc0\xaf", .decoded = "\xc3\x80\xc2\xaf"},  // overlong
      {.bytes = "\xed\xa0\x80", .decoded = "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate
      {.bytes = "\xf4\x90\x80\x80",
       .decoded = "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},       // past U+10FFFF
      {.bytes = "\xe2\x82", .decoded = "\xc3\xa2\xc2\x82"},  // cut short
      {.bytes = std::string("\0\x01\x1f\n\t\"\\\x7f", 8),
       .decoded = std::string("\0\x01\x1f\n\t\"\\\x7f", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string text;
    append_json_string(text, c.bytes);
    EXPECT_EQ(json::parse(text).get<std::string>(), c.decoded) << text;
  }
}

// A table that stops arriving: the interrupt ends the run, the existing report and summary stay as
// they were, and no temporary file is left.
TEST(CommandLine, InterruptLeavesEveryFileAsItWas) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    dir.put("R.RPT", "old report\n");
    dir.put("S.JSON", "{}\n");
    const std::map<std::string, std::string> before = dir.files();
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    const pid_t child = start_tool_reading(dir, {"-o", "R.RPT", "--json=S.JSON", "-"}, feed[0]);
    ::close(feed[0]);
    ASSERT_TRUE(send_and_wait(feed[1], "first source line\r\n" + row("some_rt", " 40")));
    ::kill(child, sig);
    EXPECT_EQ(wait_for(child), 1);
    ::close(feed[1]);
    EXPECT_EQ(dir.files(), before);
  }
}

// A FIFO is written directly, once its reader has come.
TEST(CommandLine, FifoReportWaitsForItsReader) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(::mkfifo((dir.path() / "R.FIFO").c_str(), 0600), 0);
  const int null = ::open("/dev/null", O_RDONLY);
  const pid_t child = start_tool_reading(dir, {"-t", "10", "-o", "R.FIFO", "T.TBL"}, null);
  ::close(null);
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
    int wait_status = 0;
    if (::waitpid(child, &wait_status, WNOHANG) == child) {
      status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
      for (ssize_t got; (got = ::read(reader, bytes, sizeof bytes)) > 0;) report.append(bytes, got);
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  ::close(reader);
  if (status == -2) status = wait_for(child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, dialogue_report(example, "10", "C"));
}

}  // namespace
}  // namespace vorndal::testing
