// The JSON summary read back with a real parser: it agrees with the report it goes with, is of
// version 2, goes to standard output when asked, and turns the table's bytes, UTF-8 or not, into
// JSON strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "report/summary_document.h"
#include "support/fixtures.h"
#include "support/table_findings.h"
#include "support/tables.h"
#include "text/integer_text.h"
#include "text/spool.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

using json = nlohmann::json;

// The parsed table is shared by several tests below. They run it as it is or edit a copy, so it
// must stay unchanged.
const std::string example = fixture("EXAMPLE.TBL");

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

// Picks the figures out of the report by its fixed layout, with no check that the markers are
// there, so it must be given a complete report. A count that is not a number makes std::stoi
// throw, which fails the test.
ReportFigures figures_of(const std::string& report) {
  ReportFigures figures;
  const std::string heading_end = "LINES  %   %  \r\n\r\n";
  std::size_t at = report.find(heading_end) + heading_end.size();
  // The first of these line ends closes the last body row, so the loop below still takes that row
  // and then steps past `body_end`.
  const std::size_t body_end = report.find("\r\n\r\n\r\n     [ Those files");
  while (at < body_end) {
    const std::size_t end = report.find("\r\n", at);
    // Routine rows begin with a blank; other lines of the body, such as those naming a source
    // file, do not and are passed over.
    if (report[at] == ' ') figures.rows.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  const std::size_t profile = report.find("Complexity Profile:");
  // The label is 19 characters long. std::stoi skips the blanks after it and stops at the first
  // character that is not a digit.
  figures.routines = std::stoi(report.substr(profile + 19));
  // The 8 is the length of the column title with its line end, so `at` lands on the first range's
  // line.
  at = report.find("Count \r\n", profile) + 8;
  while (at < report.size()) {
    const std::size_t end = report.find("\r\n", at);
    // The count fills the last five positions of its line, padded with blanks. The loop runs to
    // the end of the report, so nothing may follow the range lines.
    figures.counts.push_back(std::stoi(report.substr(end - 5, 5)));
    at = end + 2;
  }
  return figures;
}

// Each table is run once for both outputs. The summary is then held against the rows written by
// hand and against the figures read from the report, so an error common to both outputs still
// shows.
TEST(CommandLine, SummaryAgreesWithTheReport) {
  // UTF-8 and Latin-1 names stand in one table because the encoding is decided name by name: \xe9
  // in one routine must not change how \xc3\xaf is read in the next.
  const std::string odd_names = heading() + row("before_any", " 12") +
                                source("caf\xc3\xa9 \x01tab\t\"q\\") + row("ol\xe9_latin1", " 30") +
                                row("na\xc3\xafve", " 31") + source("fran\xe7ois.c") +
                                row("x", "  4") + totals();
  const struct {
    const char* what;
    std::string table;
    std::vector<std::string> options;
    // Threshold and language repeat what `options` asks for, in the form dialogue_report takes.
    // Where no -l is given, the language expected is C.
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
       .table = rough_table(),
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
       .rows = {{2, std::nullopt, "before_any", 12},
                {4, "caf\xc3\xa9 \x01tab\t\"q\\", "ol\xc3\xa9_latin1", 30},
                {5, "caf\xc3\xa9 \x01tab\t\"q\\", "na\xc3\xafve", 31},
                {7, "fran\xc3\xa7ois.c", "x", 4}}},
      {.what = "a routine name filling all 14 positions, a lone backslash in names",
       .table = heading() + source("a\\b") + row("fourteen_chars", " 40") + row("a\\b", " 41") +
                totals(),
       .options = {"-t", "1"},
       .threshold = "1",
       .language = "C",
       .rows = {{3, "a\\b", "fourteen_chars", 40}, {4, "a\\b", "a\\b", 41}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    std::vector<std::string> arguments = c.options;
    // The table comes last, after the options of the case and the two output files.
    arguments.insert(arguments.end(), {"-o", "R.RPT", "--json=S.JSON", "T.TBL"});
    const RunResult result = run_tool(dir, {.arguments = arguments});
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string text = dir.get("S.JSON").value_or("");
    // A summary that was not written reads as empty here and stops the test before the parser sees
    // it.
    ASSERT_TRUE(text.ends_with("\n"));
    const json summary = json::parse(text);
    const ReportFigures report = figures_of(dir.get("R.RPT").value_or(""));
    // Asking for a summary must not change a byte of the report.
    EXPECT_EQ(dir.get("R.RPT"), dialogue_report(c.table, c.threshold, c.language));

    EXPECT_EQ(summary["table"], "T.TBL");
    // Compared as an integer: a threshold written as the JSON string "10" would not be equal.
    EXPECT_EQ(summary["threshold"], std::stoi(c.threshold));
    EXPECT_EQ(summary["language"], c.language);
    EXPECT_EQ(summary["routines"], report.routines);
    // The size is asserted first because [] on a const json does not check its index.
    ASSERT_EQ(summary["profile"].size(), 12u);
    // Steps of five up to 50, then one range up to 100 and an open one. In the worked example 57
    // falls under index 10 and 123 under index 11. A complexity of 0 falls in none of them.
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
      // The complexity stands in positions 16 to 18 of a report row, right-aligned, so parse_expr
      // gives " 14". The .at() throws if the report has fewer rows than the summary.
      EXPECT_EQ(to_integer(report.rows.at(i).substr(16, 3)), c.rows[i].complexity);
    }
  }
}

// The summary alone on standard output, or beside a report there; and none after a failure.
TEST(CommandLine, SummaryOnStandardOutput) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  // No -t here, so the default of 20 applies: of the example's 14, 57, 123 and 10, only 57 and 123
  // reach it.
  const RunResult alone = run_tool(dir, {.arguments = {"--json", "-", "-o", "R.RPT", "T.TBL"}});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(json::parse(alone.console)["rows"].size(), 2u) << "threshold 20";

  // Without -o the report itself goes to standard output, and it must arrive there with nothing of
  // the summary mixed in.
  const RunResult beside = run_tool(dir, {.arguments = {"--json=S.JSON", "-t", "10", "T.TBL"}});
  EXPECT_EQ(beside.console, dialogue_report(example, "10", "C"));
  EXPECT_EQ(json::parse(dir.get("S.JSON").value_or(""))["at_or_above"], 4);

  // The complexity field "x 5" is not a number, so the run fails while reading the table. The
  // empty console shows that no part of a summary was written before that.
  dir.put("BAD.TBL", row("bad", "x 5"));
  const RunResult failed = run_tool(dir, {.arguments = {"--json=-", "-o", "R2.RPT", "BAD.TBL"}});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.console, "");
}

// A summary larger than what its spool holds in memory: the rows pass through a file made in
// $TMPDIR, which leaves nothing there, and come out as the writer writes them in memory; so do the
// warnings of -w. A $TMPDIR that cannot be used fails the summary, leaving the earlier one as it
// was.
TEST(CommandLine, SummaryLargerThanItsSpool) {
  std::string table = heading();
  for (int i = 0; i < 20000; ++i) {
    const std::string number = std::to_string(i);
    // A new source file for every six routines: file0 to file3333, the last one holding r19998 and
    // r19999.
    if (i % 6 == 0) table += source(std::string("file").append(std::to_string(i / 6)));
    std::string complexity = std::to_string(i % 200 + 1);
    // Pads to the three positions of the complexity field. The values run from 1 to 200, so the
    // subtraction cannot go below zero.
    complexity.insert(0, 3 - complexity.size(), ' ');
    table += row(std::string("r").append(number), complexity);
  }
  table += "  TOTALS\r\n";
  const TableFindings findings = table_findings(table, 0);
  // The expected text is built in this process from the same table. Fields not set here keep their
  // defaults, which must match what a run without those options writes.
  RunFacts facts{.tool_version = VORNDAL_VERSION,
                 .table = "T.TBL",
                 .threshold = 0,
                 .routines = static_cast<std::uint64_t>(findings.profile.module_count),
                 .at_or_above = findings.rows.size()};
  for (std::size_t i = 0; i < facts.range_counts.size(); ++i) {
    facts.range_counts[i] = static_cast<std::uint64_t>(findings.profile.counters[i]);
  }
  const std::string expected = summary_document(facts, findings.rows);
  // Guards the test itself: with a smaller summary the spool could stay in memory, and the checks
  // on $TMPDIR would prove nothing.
  ASSERT_GT(expected.size(), 2 * Spool::default_memory_bound);

  ScratchDir dir;
  dir.put("T.TBL", table);
  // A directory of the test's own, so that a file left behind can be seen.
  std::filesystem::create_directory(dir.path() / "tmp");
  const std::vector<std::string> arguments = {"-t0", "-o", "R.RPT", "--json=S.JSON", "T.TBL"};
  const RunResult run = run_tool(
      dir, {.arguments = arguments, .environment = {"TMPDIR=" + (dir.path() / "tmp").string()}});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(dir.get("S.JSON") == expected);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));
  EXPECT_EQ(dir.files().size(), 3u) << "T.TBL, R.RPT and S.JSON only";

  const RunResult warned =
      run_tool(dir, {.arguments = {"-t0", "-w", "-o", "W.RPT", "T.TBL"},
                     .environment = {"TMPDIR=" + (dir.path() / "tmp").string()}});
  // Warnings alone leave the status at 0; --fail-at-threshold is not given.
  EXPECT_EQ(warned.status, 0);
  ASSERT_GT(warned.errors.size(), Spool::default_memory_bound);
  EXPECT_EQ(std::count(warned.errors.begin(), warned.errors.end(), '\n'), 20000);
  EXPECT_TRUE(
      warned.errors.starts_with("T.TBL:3: warning: r0 (file0.c) has complexity 1, threshold 0\n"));
  EXPECT_TRUE(warned.errors.ends_with(
      "T.TBL:23335: warning: r19999 (file3333.c) has complexity 200, threshold 0\n"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));
  // Removed so that the count of three files holds again at the end.
  std::filesystem::remove(dir.path() / "W.RPT");

  // Different from what a run would write, so that a replaced or emptied summary is noticed. The
  // directory "gone" is never created.
  dir.put("S.JSON", "earlier");
  const RunResult failed = run_tool(
      dir, {.arguments = arguments, .environment = {"TMPDIR=" + (dir.path() / "gone").string()}});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.errors,
            "vorndal-filter: cannot write summary 'S.JSON': No such file or directory\n");
  EXPECT_EQ(dir.get("S.JSON"), "earlier");
  EXPECT_EQ(dir.files().size(), 3u);
}

// A name is taken as UTF-8 only if all of it is valid; otherwise each byte becomes one character.
// So \xc3\xa9\xe9 gives three characters, where \xe9 becomes \xc3\xa9 and \xa9 becomes \xc2\xa9.
TEST(SummaryText, Utf8AsItIsAndLatin1Otherwise) {
  const struct {
    // Held as std::string because one case begins with a zero byte, which needs its length of 8
    // given.
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {.bytes = "parse_expr", .decoded = "parse_expr"},
      {.bytes = "a\\b", .decoded = "a\\b"},  // not a backspace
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
    // dump() throws on text that is not valid UTF-8, so this also proves the decoding, besides the
    // escapes that parse() undoes.
    const std::string text = json(summary_text(c.bytes)).dump();
    EXPECT_EQ(json::parse(text).get<std::string>(), c.decoded) << text;
  }
}

// The summary a command-line run writes is version 2: the tool's version, each row's extension
// and columns, each range's bounds, and nothing of a comparison without a baseline.
TEST(CommandLine, SummaryIsVersionThree) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  ASSERT_EQ(run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "--json=S.JSON", "T.TBL"}}).status,
            0);
  const json summary = json::parse(dir.get("S.JSON").value_or("null"));
  EXPECT_EQ(summary["version"], 3);
  EXPECT_EQ(summary["tool"], "vorndal-filter " VORNDAL_VERSION);
  // The routines below the threshold, compactly, each under its source file.
  EXPECT_EQ(summary["below_files"],
            json::parse(R"([{"file": "parser", "ext": "c"}, {"file": "lexer", "ext": "c"}])"));
  EXPECT_EQ(summary["below"],
            json::parse(R"([[0, "parse_term", 6, 7], [1, "read_number", 3, 11]])"));
  EXPECT_FALSE(summary.contains("baseline"));
  // The first of the ten columns is the complexity again.
  EXPECT_EQ(summary["rows"][0], json::parse(R"({"line": 6, "file": "parser", "ext": "c",
      "routine": "parse_expr", "complexity": 14, "columns": [14, 18, 41, 58, 62, 9, 11, 82, 11, 13]})"));
  EXPECT_EQ(summary["profile"][10], json::parse(R"({"range": "51..100", "low": 51, "high": 100,
      "count": 1})"));
  // The last range has no upper bound, so "high" is null, not a large number.
  EXPECT_EQ(summary["profile"][11], json::parse(R"({"range": "101..", "low": 101, "high": null,
      "count": 1})"));
}

// A CI job's gate at threshold 15 against the summary of the main branch's table, made at 15: a
// routine that went from 15 to 14 is better, not gone, and one that rose from 11 to 15 is worse
// than 11, not new.
TEST(CommandLine, BaselineKnowsTheRoutinesBelowItsThreshold) {
  ScratchDir dir;
  // Edits a copy, first match only. If `from` is missing, replace() throws, so a changed fixture
  // cannot go unnoticed. Both texts must have the same length to keep the columns in place.
  const auto changed = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string main_table = changed(example, "  parse_expr     14", "  parse_expr     15");
  const std::string branch = changed(example, "  parse_term      6", "  parse_term     15");
  // Main has parse_expr 15 and parse_term 11; the branch has 14 and 15. At threshold 15 each
  // routine is below it on one side, so the comparison needs the "below" entries.
  dir.put("MAIN.TBL", changed(main_table, "  parse_term      6", "  parse_term     11"));
  dir.put("T.TBL", branch);
  ASSERT_EQ(
      run_tool(dir, {.arguments = {"-t15", "-o", "M.RPT", "--json=MAIN.JSON", "MAIN.TBL"}}).status,
      0);
  const RunResult result =
      run_tool(dir, {.arguments = {"-t15", "-w", "--fail-at-threshold", "--baseline=MAIN.JSON",
                                   "-o", "R.RPT", "--json=S.JSON", "T.TBL"}});
  // Status 3 is the verdict of --fail-at-threshold, distinct from the 2 of a run that fails.
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(
      result.errors.find("parse_term (parser.c) has complexity 15, threshold 15, baseline 11"),
      std::string::npos)
      << result.errors;
  EXPECT_EQ(result.errors.find("new against the baseline"), std::string::npos) << result.errors;
  const json summary = json::parse(dir.get("S.JSON").value_or("null"));
  const json& base = summary["baseline"];
  EXPECT_EQ(base["gone_rows"], json::array());
  // parse_expr at 14 is under the threshold, yet it is listed here with both complexities.
  EXPECT_EQ(base["better_rows"], json::parse(R"([{"line": 6, "file": "parser", "ext": "c",
      "routine": "parse_expr", "complexity": 14, "baseline_complexity": 15, "change": "better"}])"));
  // Only parse_term counts as a change for the worse; parse_stmt and next_token, the same in both
  // tables, are neither new nor worse.
  EXPECT_EQ(base["new"], 0);
  EXPECT_EQ(base["worse"], 1);
}

}  // namespace
}  // namespace vorndal::testing
