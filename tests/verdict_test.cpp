// The command line's verdict on a table: tables of any size counted in full, text after the stop
// line warned of, the threshold gate that says why it trips, the warnings that name each row it
// counts, and a baseline against which only new and worse rows count. The report stays the
// dialogue's throughout.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/tables.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

using json = nlohmann::json;

const std::string example = fixture("EXAMPLE.TBL");

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no '" << from << "' in the table";
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

json summary_in(const ScratchDir& dir, const std::string& name) {
  return json::parse(dir.get(name).value_or("null"));
}

TEST(Verdict, FortyThousandRoutinesAreCountedInFullByTheCommandLineOnly) {
  std::string table = heading() + source("many");
  std::string body = source("many");
  for (int i = 0; i < 40000; ++i) {
    const std::string line =
        row(std::string("r").append(std::to_string(i)), i < 25000 ? "  3" : "120");
    table += line;
    std::string written = line.substr(0, line.size() - 2);  // without its CR LF
    written.resize(75, ' ');
    body += written + "\r\n";
  }
  table += totals();
  // The report around the body is that of the same table with its source-file line alone; the
  // profile's counts of 5 digits widen their rows by one.
  const std::string frame = dialogue_report(heading() + source("many"), "0", "C");
  const std::size_t note = frame.rfind("     [ Those") - 6;
  const std::size_t profile = frame.find("Complexity Profile:");
  std::string expected = frame.substr(0, note - source("many").size()) + body +
                         frame.substr(note, profile - note) +
                         "Complexity Profile:      40000 Modules\r\n\r\n"
                         "Complexity Range       Count \r\n"
                         "   1 ... 5             25000\r\n";
  for (const char* label :
       {"   6 ... 10            ", "  11 ... 15            ", "  16 ... 20            ",
        "  21 ... 25            ", "  26 ... 30            ", "  31 ... 35            ",
        "  36 ... 40            ", "  41 ... 45            ", "  46 ... 50            ",
        "  51 ... 100           "}) {
    expected += std::string(label) + "   0\r\n";
  }
  expected += " 101 .......           15000\r\n";

  ScratchDir dir;
  dir.put("T.TBL", table);
  const RunResult result =
      run_tool(dir, {.arguments = {"-t", "0", "-o", "R.RPT", "--json=S.JSON", "T.TBL"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  // Compared whole, but told by the first difference: a diff of megabytes is too large to make.
  const std::string report = dir.get("R.RPT").value_or("");
  const auto [differs, _] =
      std::mismatch(report.begin(), report.end(), expected.begin(), expected.end());
  EXPECT_TRUE(report == expected) << "reports of " << report.size() << " and " << expected.size()
                                  << " bytes differ from byte " << differs - report.begin() << ": "
                                  << report.substr(differs - report.begin(), 200);
  const json summary = summary_in(dir, "S.JSON");
  EXPECT_EQ(summary["routines"], 40000);
  EXPECT_EQ(summary["at_or_above"], 40000);
  EXPECT_EQ(summary["profile"][0]["count"], 25000);
  EXPECT_EQ(summary["profile"][11]["count"], 15000);
  ASSERT_EQ(summary["rows"].size(), 40000u);
  EXPECT_EQ(summary["rows"][39999]["line"], 40002);
  EXPECT_EQ(summary["rows"][39999]["routine"], "r39999");

  EXPECT_EQ(dialogue_report(table, "0", "C"), "(the dialogue ended with status 2)")
      << "the dialogue keeps its 16-bit counters";
}

// The gate says why it trips; the warnings name each row it counts, in the form compilers use.
TEST(Verdict, GateSaysHowManyAndWarningsNameEachRow) {
  const std::string odd_names = heading() + row("lonely", " 30") + "plain\r\n" +
                                row("in_plain", " 31") + source("dotted") + row("small", "  2") +
                                totals();
  const struct {
    const char* what;
    std::string table;
    std::string threshold;
    std::vector<std::string> options;
    bool from_standard_input = false;
    int status;
    std::string errors;
  } cases[] = {
      {.what = "the gate trips",
       .table = example,
       .threshold = "10",
       .options = {"--fail-at-threshold"},
       .status = 3,
       .errors = "vorndal-filter: 4 routines at or above 10\n"},
      {.what = "one routine",
       .table = example,
       .threshold = "100",
       .options = {"--fail-at-threshold"},
       .status = 3,
       .errors = "vorndal-filter: 1 routine at or above 100\n"},
      {.what = "the gate holds",
       .table = example,
       .threshold = "200",
       .options = {"--fail-at-threshold", "-w"},
       .status = 0,
       .errors = ""},
      {.what = "warnings without the gate",
       .table = example,
       .threshold = "50",
       .options = {"--warnings"},
       .status = 0,
       .errors = "T.TBL:8: warning: parse_stmt (parser.c) has complexity 57, threshold 50\n"
                 "T.TBL:10: warning: next_token (lexer.c) has complexity 123, threshold 50\n"},
      {.what = "warnings and the gate, the table on standard input",
       .table = example,
       .threshold = "100",
       .options = {"-w", "--fail-at-threshold"},
       .from_standard_input = true,
       .status = 3,
       .errors = "standard input:10: warning: next_token (lexer.c) has complexity 123, threshold "
                 "100\n"
                 "vorndal-filter: 1 routine at or above 100\n"},
      {.what = "a row above every source-file line, a source file without extension",
       .table = odd_names,
       .threshold = "5",
       .options = {"-w"},
       .status = 0,
       .errors = "T.TBL:2: warning: lonely has complexity 30, threshold 5\n"
                 "T.TBL:4: warning: in_plain (plain) has complexity 31, threshold 5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    std::vector<std::string> arguments = {"-t", c.threshold, "-o", "R.RPT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.from_standard_input ? "-" : "T.TBL");
    const RunResult result =
        run_tool(dir, {.arguments = arguments, .input_file = c.from_standard_input ? "T.TBL" : ""});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.errors);
    std::string report = dialogue_report(c.table, c.threshold, "C");
    if (c.from_standard_input) report = replaced(report, "Files in:  T.TBL", "Files in:  -");
    EXPECT_EQ(dir.get("R.RPT"), report);
  }
}

// Text after the stop line is never read into the report; the command line looks past it only to
// warn, naming the line where the text starts, and the status stays what it was.
TEST(Verdict, TextAfterTheStopLineIsWarnedOfOnce) {
  const std::string warning = ": warning: text after the TOTALS line is not read\n";
  const struct {
    const char* what;
    std::string table;
    std::vector<std::string> options = {};
    bool from_standard_input = false;
    int status = 0;
    std::string errors;
  } cases[] = {
      {.what = "two tables in one",
       .table = example + example,
       .errors = "vorndal-filter: T.TBL:14" + warning},
      {.what = "from standard input, under the gate",
       .table = example + example,
       .options = {"--fail-at-threshold"},
       .from_standard_input = true,
       .status = 3,
       .errors = "vorndal-filter: standard input:14" + warning +
                 "vorndal-filter: 4 routines at or above 10\n"},
      {.what = "blanks, empty lines, page breaks and Ctrl-Z are no text",
       .table = example + " \t\r\n\r\n\f\f\t\r\n\x1a",
       .errors = ""},
      {.what = "text after empty lines and page breaks",
       .table = example + "\r\n\f\f  x\r\n" + example,
       .errors = "vorndal-filter: T.TBL:16" + warning},
      {.what = "a control code is text",
       .table = example + std::string(1, '\0'),
       .errors = "vorndal-filter: T.TBL:14" + warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    std::vector<std::string> arguments = {"-t", "10", "-o", "R.RPT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.from_standard_input ? "-" : "T.TBL");
    const RunResult result =
        run_tool(dir, {.arguments = arguments, .input_file = c.from_standard_input ? "T.TBL" : ""});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.errors);
    std::string report = dialogue_report(example, "10", "C");
    if (c.from_standard_input) report = replaced(report, "Files in:  T.TBL", "Files in:  -");
    EXPECT_EQ(dir.get("R.RPT"), report);
  }
}

// The example against its own summary, read from a file or from standard input: every row the
// same, the gate and the warnings silent.
TEST(Verdict, BaselineOfTheSameTableFindsEveryRowTheSame) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(
      run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=BASE.JSON", "T.TBL"}}).status, 0);
  const std::vector<std::string> options = {
      "-t10", "-o", "R.RPT", "--json=S.JSON", "--fail-at-threshold", "-w", "T.TBL"};
  const struct {
    std::string baseline;
    std::string input_file;
    std::string named;  // as the summary names it
  } ways[] = {{.baseline = "BASE.JSON", .input_file = "", .named = "BASE.JSON"},
              {.baseline = "-", .input_file = "BASE.JSON", .named = "standard input"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.named);
    std::vector<std::string> arguments = {"--baseline=" + way.baseline};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const RunResult result = run_tool(dir, {.arguments = arguments, .input_file = way.input_file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(dir.get("R.RPT"), dialogue_report(example, "10", "C"));
    const json summary = summary_in(dir, "S.JSON");
    json expected = json::parse(R"({"file": "", "threshold": 10, "new": 0, "worse": 0,
        "same": 4, "better": 0, "gone": 0, "gone_rows": [], "better_rows": []})");
    expected["file"] = way.named;
    EXPECT_EQ(summary["baseline"], expected);
    ASSERT_EQ(summary["rows"].size(), 4u);
    for (const json& row : summary["rows"]) {
      EXPECT_EQ(row["change"], "same");
      EXPECT_EQ(row["baseline_complexity"], row["complexity"]);
    }
  }
}

// The example's summary as it was written before summaries had a version.
std::string earlier_form(const std::string& summary_text) {
  json summary = json::parse(summary_text);
  summary.erase("version");
  summary.erase("tool");
  for (json& entry : summary["profile"]) {
    entry.erase("low");
    entry.erase("high");
  }
  for (json& row : summary["rows"]) {
    row.erase("ext");
    row.erase("columns");
  }
  return summary.dump();
}

// parse_expr raised, parse_new added, next_token lowered and read_ident gone: only the raised and
// the added row count, against a baseline of this version, one made with a lower threshold, and
// one written before summaries had a version. The report is the one without a baseline.
TEST(Verdict, BaselineCountsOnlyTheNewAndTheWorse) {
  std::string changed = replaced(example, "  parse_expr     14", "  parse_expr     15");
  changed = replaced(changed, "lexer ",
                     "  parse_new      33   40      12   14     15      1      1      17 10  10\r\n"
                     "lexer ");
  changed = replaced(changed, "  next_token    123", "  next_token    100");
  changed = replaced(
      changed, "  read_ident     10   12      15   21     24      3      5      32  9  16\r\n", "");
  const std::string told =
      "T.TBL:6: warning: parse_expr (parser.c) has complexity 15, threshold 10, baseline 14\n"
      "T.TBL:9: warning: parse_new (parser.c) has complexity 33, threshold 10, new against the "
      "baseline\n"
      "vorndal-filter: 2 routines at or above 10 new or worse than the baseline: 1 new, 1 worse\n";

  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=V2.JSON", "T.TBL"}}).status,
            0);
  ASSERT_EQ(run_tool(dir, {.arguments = {"-t5", "-o", "R.RPT", "--json=T5.JSON", "T.TBL"}}).status,
            0);
  dir.put("V1.JSON", earlier_form(dir.get("V2.JSON").value_or("")));
  dir.put("T.TBL", changed);
  for (const std::string baseline : {"V2.JSON", "T5.JSON", "V1.JSON"}) {
    SCOPED_TRACE(baseline);
    const RunResult gated = run_tool(
        dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=S.JSON", "--baseline=" + baseline,
                            "--fail-at-threshold", "-w", "T.TBL"}});
    EXPECT_EQ(gated.status, 3);
    EXPECT_EQ(gated.errors, told);
    EXPECT_EQ(dir.get("R.RPT"), dialogue_report(changed, "10", "C"));
    const json summary = summary_in(dir, "S.JSON");
    const json counts = {summary["baseline"]["new"], summary["baseline"]["worse"],
                         summary["baseline"]["same"], summary["baseline"]["better"],
                         summary["baseline"]["gone"]};
    EXPECT_EQ(counts, json::parse("[1, 1, 1, 1, 1]"));
    std::vector<std::string> changes;
    json was = json::array();
    for (const json& row : summary["rows"]) {
      changes.push_back(row["change"]);
      was.push_back(row.contains("baseline_complexity") ? row["baseline_complexity"] : "none");
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"worse", "same", "new", "better"}));
    EXPECT_EQ(was, json::parse("[14, 57, null, 123]"));
    EXPECT_EQ(summary["baseline"]["gone_rows"][0]["routine"], "read_ident");

    const RunResult quiet =
        run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--baseline=" + baseline, "T.TBL"}});
    EXPECT_EQ(quiet.status, 0) << "no gate";
    EXPECT_EQ(quiet.errors, "");
  }
}

// A baseline made for the other language is warned of once everything is in place, after -w's
// rows and before the gate's line, and changes neither the status nor an output; one without a
// language (written before summaries told it, or by hand) is not.
TEST(Verdict, BaselineOfTheOtherLanguageIsWarnedOf) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(run_tool(dir, {.arguments = {"-t10", "-l", "ada", "--json=ADA.JSON", "T.TBL"}}).status,
            0);
  json no_language = json::parse(dir.get("ADA.JSON").value_or("{}"));
  no_language.erase("language");
  dir.put("NONE.JSON", no_language.dump());
  // Two rows made worse, for the gate.
  dir.put("W.TBL", replaced(replaced(example, "  parse_stmt     57", "  parse_stmt     58"),
                            "  next_token    123", "  next_token    124"));
  const std::string rows =
      "W.TBL:8: warning: parse_stmt (parser.c) has complexity 58, threshold 10, baseline 57\n"
      "W.TBL:10: warning: next_token (lexer.c) has complexity 124, threshold 10, baseline 123\n";
  const struct {
    const char* what;
    std::string baseline;
    std::string language;
    std::string errors;
  } cases[] = {
      {.what = "made for Ada, run for C",
       .baseline = "ADA.JSON",
       .language = "c",
       .errors =
           "vorndal-filter: warning: baseline 'ADA.JSON' was made for Ada, this run is for C\n"},
      {.what = "the same language", .baseline = "ADA.JSON", .language = "ADA", .errors = ""},
      {.what = "a baseline that tells no language",
       .baseline = "NONE.JSON",
       .language = "c",
       .errors = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult quiet =
        run_tool(dir, {.arguments = {"-t10", "-l", c.language, "-o", "R.RPT", "--json=S.JSON",
                                     "--baseline=" + c.baseline, "T.TBL"}});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, c.errors);
    EXPECT_EQ(dir.get("R.RPT"), dialogue_report(example, "10", c.language == "c" ? "C" : "A"));
    const RunResult gated = run_tool(
        dir, {.arguments = {"-t10", "-l", c.language, "-o", "R.RPT", "--baseline=" + c.baseline,
                            "--fail-at-threshold", "-w", "W.TBL"}});
    EXPECT_EQ(gated.status, 3);
    EXPECT_EQ(gated.errors, rows + c.errors +
                                "vorndal-filter: 2 routines at or above 10 new or worse than the "
                                "baseline: 0 new, 2 worse\n");
  }
}

}  // namespace
}  // namespace vorndal::testing

namespace vorndal::testing {
namespace {

// The warnings and the gate's line are output: a standard error that refuses them, or one closed
// under -w, fails the run; the outputs put in place before stay in place.
TEST(Verdict, WarningsThatCannotBeWrittenFailTheRun) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool closed = false;  // standard error closed, else /dev/full
    bool report = true;   // the report is in place
  } cases[] = {
      {.what = "-w", .arguments = {"-w"}},
      {.what = "the gate's line", .arguments = {"--fail-at-threshold"}},
      {.what = "-w and the gate", .arguments = {"-w", "--fail-at-threshold"}},
      {.what = "-w, standard error closed", .arguments = {"-w"}, .closed = true, .report = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", example);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::vector<std::string> arguments = {"-t", "10", "-o", "R.RPT", "T.TBL"};
    arguments.insert(arguments.begin(), c.arguments.begin(), c.arguments.end());
    const RunResult result = run_tool(
        dir, {.arguments = arguments,
              .descriptors = c.closed ? std::map<int, int>{} : std::map<int, int>{{2, full}},
              .closed = c.closed ? std::vector<int>{2} : std::vector<int>{}});
    ::close(full);
    EXPECT_EQ(result.status, 2);
    std::map<std::string, std::string> left = {{"T.TBL", example}};
    if (c.report) left["R.RPT"] = dialogue_report(example, "10", "C");
    EXPECT_EQ(dir.files(), left);
  }
}

}  // namespace
}  // namespace vorndal::testing
