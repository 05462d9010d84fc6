// The baseline: reading an earlier run's summary (this version's, and one written before summaries
// had a version), the one-line diagnostics of a baseline that cannot be used, and the comparison
// of a run's routine rows with it.

#include "report/baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "report/comparison.h"
#include "report/summary_document.h"
#include "support/fixtures.h"
#include "support/memory_stream.h"
#include "support/table_findings.h"
#include "support/tables.h"

namespace vorndal {
namespace {

using json = nlohmann::json;

// The summary of version 2 of `table`'s rows at or above `threshold`, as a later run reads it:
// this version's (whose lists of routines below the threshold are empty here) without those
// lists. Its names' bytes, where it has them, a version 2 reader leaves unread.
std::string summary_of(const std::string& table, Integer threshold) {
  const TableFindings findings = table_findings(table, threshold);
  // `at_or_above` follows the rows told, while `routines` is a plain 0: no test here compares the
  // number of routines in the table.
  std::string summary = summary_document({.tool_version = "1.0.0",
                                          .table = "T.TBL",
                                          .threshold = threshold,
                                          .routines = 0,
                                          .at_or_above = findings.rows.size()},
                                         findings.rows);
  // Throws when the text is not there, so that a change in how the summary is written fails the
  // tests at this point. A replacement that quietly did nothing would leave them reading a summary
  // of version 3. Only the first occurrence is changed.
  const auto replace = [&](std::string_view from, std::string_view to) {
    const std::size_t at = summary.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + std::string(from));
    summary.replace(at, from.size(), to);
  };
  replace("\"version\": 3", "\"version\": 2");
  // The text has to match to the space and the line break, and does so just when both lists are
  // empty. The comma before them goes too, since JSON allows none before a closing brace.
  replace(",\n  \"below_files\": [],\n  \"below\": []", "");
  return summary;
}

// The same summary as it was written before summaries had a version: no "version", no "ext",
// no "columns", no bounds to the ranges.
std::string earlier_summary_of(const std::string& table, Integer threshold) {
  // Goes through a parsed document, whose objects nlohmann keeps sorted by name. Once dumped
  // again, "threshold" stands after "rows", and a row's "complexity" before its "file", so the
  // baselines made here also try the reader on members in that order.
  json summary = json::parse(summary_of(table, threshold));
  summary.erase("version");
  summary.erase("tool");
  for (json& entry : summary["profile"]) {
    entry.erase("low");
    entry.erase("high");
  }
  for (json& each : summary["rows"]) {
    each.erase("ext");
    each.erase("columns");
  }
  return summary.dump(1);
}

TEST(Baseline, ReadsThisVersionsSummary) {
  const std::string table = source("parser", "c") + row("parse_expr", 14) + row("tiny", 2) +
                            source("caf\xe9", "h") + row("na\xc3\xafve", 31) + "  TOTALS\r\n";
  const Baseline baseline = read_baseline(summary_of(table, 10), "base.json");
  EXPECT_EQ(baseline.file, "base.json");
  // The version is 2, not the writer's 3, because summary_of has rewritten it.
  EXPECT_EQ(baseline.version, 2u);
  EXPECT_EQ(baseline.threshold, 10);
  EXPECT_EQ(baseline.language, SourceLanguage::c);
  const std::vector<BaselineRow> rows = {
      {.file = "parser", .ext = "c", .routine = "parse_expr", .complexity = 14, .line = 2},
      {.file = "caf\xc3\xa9", .ext = "h", .routine = "na\xc3\xafve", .complexity = 31, .line = 5},
  };
  EXPECT_EQ(baseline.rows, rows);
}

// Typed out by hand rather than made by earlier_summary_of, so that the old form stays fixed here
// whatever the summary's writer does. It has a row whose file is null and rows without any "ext";
// both are read as an absent value, not as an empty name.
TEST(Baseline, ReadsASummaryWrittenBeforeVersions) {
  // As the run summary wrote it before: fields in their order, each row on its own line.
  const std::string earlier =
      "{\"table\": \"T.TBL\", \"threshold\": 20, \"language\": \"C\", \"routines\": 6, "
      "\"at_or_above\": 2,\n \"profile\": [{\"range\": \"1..5\", \"count\": 1}],\n \"rows\": [\n"
      "  {\"line\": 1, \"file\": null, \"routine\": \"before_any\", \"complexity\": 57},\n"
      "  {\"line\": 9, \"file\": \"lexer\", \"routine\": \"next_token\", \"complexity\": 123}]}\n";
  const Baseline baseline = read_baseline(earlier, "old.json");
  // 1 is how the reader reports a missing "version". A summary that spells out version 1 is
  // refused, as a case further down shows.
  EXPECT_EQ(baseline.version, 1u);
  EXPECT_EQ(baseline.threshold, 20);
  const std::vector<BaselineRow> rows = {
      {.file = std::nullopt,
       .ext = std::nullopt,
       .routine = "before_any",
       .complexity = 57,
       .line = 1},
      {.file = "lexer", .ext = std::nullopt, .routine = "next_token", .complexity = 123, .line = 9},
  };
  EXPECT_EQ(baseline.rows, rows);
}

// The language is read only to be told: a value that names none leaves it unknown, never refused.
TEST(Baseline, ReadsTheLanguageWhenItNamesOne) {
  // The match is exact, capitals included, so "ada" names no language. The value has to be a
  // string of the summary's own object: a list holding "Ada", or a "language" inside "tool",
  // counts for nothing. An unknown member beside it, "rows2", does no harm.
  const struct {
    std::string members;
    std::optional<SourceLanguage> language;
  } cases[] = {
      {.members = R"("language": "C")", .language = SourceLanguage::c},
      {.members = R"("language": "Ada")", .language = SourceLanguage::ada},
      {.members = "", .language = std::nullopt},
      {.members = R"("language": "ada")", .language = std::nullopt},
      {.members = R"("language": "Pascal")", .language = std::nullopt},
      {.members = R"("language": ["Ada"])", .language = std::nullopt},
      {.members = R"("tool": {"language": "Ada"})", .language = std::nullopt},
      {.members = R"("language": "Ada", "rows2": 1)", .language = SourceLanguage::ada},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // The comma is added together with the members: with none, a comma left before the closing
    // brace would make the text no JSON, and the case would test that instead of a missing
    // language.
    const std::string text = R"({"version": 2, "threshold": 10, "rows": [])" +
                             (c.members.empty() ? "" : ", " + c.members) + "}";
    EXPECT_EQ(read_baseline(text, "b.json").language, c.language);
  }
}

// Places are line and column, both from 1, and columns count bytes. A byte order mark takes three,
// which puts the list after it at 1:4. In the case of the long name the two-byte letter takes
// columns 66 and 67, so the second name opens at 74, where counting characters would give 73.
TEST(Baseline, RefusesWhatIsNoSummaryInOneLine) {
  // Stands before the faulty row in some cases, so that the index in the diagnostic, rows[1], and
  // the place are shown to take account of the rows already passed.
  const std::string good_row =
      "{\"line\": 6, \"file\": \"parser\", \"ext\": \"c\", \"routine\": \"parse_expr\", "
      "\"complexity\": 14}";
  const struct {
    const char* what;
    std::string text;
    std::string diagnostic;
  } cases[] = {
      {.what = "truncated JSON",
       .text = "{\n  \"version\": 2,\n  \"threshold\": 10,\n  \"rows\": [\n    {\"line\": 6,",
       .diagnostic = "base.json:5:16: not JSON: syntax error while parsing object key - unexpected "
                     "end of input; expected string literal"},
      {.what = "an empty file",
       .text = "",
       .diagnostic = "base.json:1:1: not JSON: syntax error while parsing value - unexpected end "
                     "of input; expected '[', '{', or a literal"},
      {.what = "a second document after the summary",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": []}\n{}",
       .diagnostic = "base.json:2:1: text after the summary's end"},
      {.what = "other text after the summary, from its first byte that is not white space",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": []}\n\r\n \t, garbage",
       .diagnostic = "base.json:3:3: text after the summary's end"},
      {.what = "a NUL and text after the summary",
       .text = std::string("{\"version\": 2, \"threshold\": 10, \"rows\": []}\n ") + '\0' +
               "{\"version\": 3}",
       .diagnostic = "base.json:2:2: text after the summary's end"},
      {.what = "a NUL straight after a number at the top, taken with it",
       .text = std::string("5") + '\0',
       .diagnostic = "base.json:1:2: text after the summary's end"},
      {.what = "a letter straight after a number at the top",
       .text = "5x",
       .diagnostic = "base.json:1:2: text after the summary's end"},
      {.what = "a number straight after a number at the top, which ends at a leading 0",
       .text = "07}",
       .diagnostic = "base.json:1:2: text after the summary's end"},
      {.what = "text after white space after a number at the top",
       .text = "-1.5e3 \n x",
       .diagnostic = "base.json:2:2: text after the summary's end"},
      {.what = "text after the summary before a fault of its shape",
       .text = "{\"version\": 3, \"threshold\": 10, \"rows\": []} {",
       .diagnostic = "base.json:1:45: text after the summary's end"},
      {.what = "a NUL inside the summary is where the parser finds its end",
       .text = std::string("{\"version\": 2, ") + '\0' + "\"threshold\": 10, \"rows\": []}",
       .diagnostic = "base.json:1:16: not JSON: syntax error while parsing object key - unexpected "
                     "end of input; expected string literal"},
      {.what = "a duplicate version, before the fault of either",
       .text = "{\"version\":3,\"version\":2,\"threshold\":10,\"rows\":[]}",
       .diagnostic = "base.json:1:14: duplicate member \"version\""},
      {.what = "a duplicate in an object no member is read of, and a name spelled with escapes",
       .text = "{\"version\": 2, \"threshold\": 10, \"tool\": {\"a\\\"\\n\": [{}], "
               "\"a\\u0022\\u000a\": 1}, \"rows\": []}",
       .diagnostic = "base.json:1:57: duplicate member \"a\\\"\\n\""},
      {.what = "a duplicate in a profile entry",
       .text = "{\"version\": 2, \"threshold\": 10, \"profile\": [{\"range\": \"1..5\",\n "
               "\"count\": 1, \"range\": \"6..10\"}], \"rows\": []}",
       .diagnostic = "base.json:2:14: duplicate member \"range\""},
      {.what = "a duplicate among many members",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": []" +
               [] {
                 // Forty names, m0 to m39, put the first "m7" far back from its repeat, so the
                 // check has to remember more than the last few. The repeat follows a line break,
                 // which makes its place 2:1.
                 std::string members;
                 for (int i = 0; i < 40; ++i) members += ", \"m" + std::to_string(i) + "\": 0";
                 // Among them an object of names of theirs, which are no duplicates.
                 return members + ", \"inner\": {\"m7\": 0, \"m3\": [{\"m7\": 1}]},\n\"m7\": 1}";
               }(),
       .diagnostic = "base.json:2:1: duplicate member \"m7\""},
      {.what = "a duplicate of a long name, cut short before a character it would split",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [],\n \"" + std::string(63, 'x') +
               "\xc3\xa9\": 1, \"" + std::string(63, 'x') + "\xc3\xa9\": 2}",
       .diagnostic = "base.json:2:74: duplicate member \"" + std::string(63, 'x') + "...\""},
      // A row's list of numbers that nothing reads is taken in one step: its faults, and those
      // after it, are placed as any other.
      {.what = "a fault after a row's list of numbers",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [{\"columns\": [0,12,345]} x]}",
       .diagnostic = "base.json:1:66: not JSON: syntax error while parsing array - invalid "
                     "literal; last read: '345]} x'; expected ']'"},
      {.what = "a number led by 0 in a row's list of numbers",
       .text = "{\"rows\": [{\"columns\": [1,02]}]}",
       .diagnostic = "base.json:1:27: not JSON: syntax error while parsing array - unexpected "
                     "number literal; expected ']'"},
      {.what = "a comma before the end of a row's list of numbers",
       .text = "{\"rows\": [{\"columns\": [1,2,]}]}",
       .diagnostic = "base.json:1:28: not JSON: syntax error while parsing value - unexpected "
                     "']'; expected '[', '{', or a literal"},
      {.what = "a NUL in a row's list of numbers",
       .text = std::string("{\"rows\": [{\"columns\": [1,2") + '\0' + "]}]}",
       .diagnostic = "base.json:1:27: not JSON: syntax error while parsing array - unexpected end "
                     "of input; expected ']'"},
      {.what = "a number where a list belongs",
       .text = "{\"version\": 2,\n \"threshold\": 10,\n \"rows\": 5}",
       .diagnostic = "base.json:3:10: not a vorndal-filter summary: rows is 5, not an array"},

      {.what = "version 4",
       .text = "{\"version\": 4, \"threshold\": 10, \"rows\": []}",
       .diagnostic =
           "base.json:1:13: summary version 4 is newer than this vorndal-filter reads (3)"},
      {.what = "a version that was never written",
       .text = "{\"version\": 1, \"threshold\": 10, \"rows\": []}",
       .diagnostic = "base.json:1:13: not a vorndal-filter summary: version is 1, not the whole "
                     "number 2 or 3"},
      {.what = "a version in quotes",
       .text = "{\"version\": \"2\", \"threshold\": 10, \"rows\": []}",
       .diagnostic = "base.json:1:13: not a vorndal-filter summary: version is a string, not the "
                     "whole number 2 or 3"},
      {.what = "a list at the top",
       .text = "  [1, 2]",
       .diagnostic =
           "base.json:1:3: not a vorndal-filter summary: the summary is an array, not an object"},
      {.what = "a list at the top after a byte order mark",
       .text = "\xEF\xBB\xBF[1, 2]",
       .diagnostic =
           "base.json:1:4: not a vorndal-filter summary: the summary is an array, not an object"},
      {.what = "no threshold",
       .text = "{\"version\": 2, \"rows\": []}",
       .diagnostic = "base.json: not a vorndal-filter summary: no \"threshold\""},
      {.what = "a negative threshold",
       .text = "{\"version\": 2, \"threshold\": -1, \"rows\": []}",
       .diagnostic = "base.json:1:29: not a vorndal-filter summary: threshold is -1, not a whole "
                     "number from 0 to 32767"},
      {.what = "a row's complexity twice, the second in quotes",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [\n" + good_row + ",\n" +
               "{\"line\": 7, \"file\": \"parser\", \"ext\": \"c\", \"routine\": \"x\", "
               "\"complexity\": 3, \"complexity\": \"14\"}]}",
       .diagnostic = "base.json:3:76: duplicate member \"complexity\""},
      {.what = "a row's complexity in quotes",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [\n" + good_row + ",\n" +
               "{\"line\": 7, \"file\": \"parser\", \"ext\": \"c\", \"routine\": \"x\", "
               "\"complexity\": \"14\"}]}",
       .diagnostic = "base.json:3:73: not a vorndal-filter summary: rows[1].complexity is a "
                     "string, not a whole number from -32768 to 32767"},
      {.what = "a complexity past the tool's numbers",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [{\"line\": 6, \"file\": null, "
               "\"ext\": null, \"routine\": \"x\", \"complexity\": 40000}]}",
       .diagnostic = "base.json:1:111: not a vorndal-filter summary: rows[0].complexity is 40000, "
                     "not a whole number from -32768 to 32767"},
      {.what = "a line with a fraction",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [{\"line\": 6.5, \"file\": null, "
               "\"ext\": null, \"routine\": \"x\", \"complexity\": 4}]}",
       .diagnostic = "base.json:1:51: not a vorndal-filter summary: rows[0].line is 6.5, not a "
                     "whole number 0 or more"},
      {.what = "a row without a routine",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [\n  " + good_row +
               ", {\"line\": 7, \"file\": null}]}",
       .diagnostic = "base.json:2:89: not a vorndal-filter summary: rows[1] has no \"routine\""},
      {.what = "a row of this version without its extension",
       .text = "{\"version\": 2, \"threshold\": 10, \"rows\": [{\"line\": 6, \"file\": \"p\", "
               "\"routine\": \"x\", \"complexity\": 4}]}",
       .diagnostic = "base.json:1:42: not a vorndal-filter summary: rows[0] has no \"ext\""},
      {.what = "a file name that is a number",
       .text = "{\"threshold\": 10, \"rows\": [[], {\"file\": 7}]}",
       .diagnostic = "base.json:1:28: not a vorndal-filter summary: rows[0] is an array, not an "
                     "object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The result is dropped, since the test is about the refusal. ADD_FAILURE records a text
      // wrongly accepted and lets the loop go on to the cases after it.
      read_baseline(c.text, "base.json");
      ADD_FAILURE() << "accepted";
    } catch (const BadBaseline& failure) {
      // The whole line is compared, place and wording together, so a change to a message in the
      // reader, or in the JSON library's own part of it, has to be made in the table above too.
      EXPECT_EQ(baseline_diagnostic(failure), c.diagnostic);
      EXPECT_EQ(failure.place().file, "base.json");
    }
  }
}

// A baseline made at 20 says nothing of routines from 10 to 19. Compared with a run at 10, each of
// those would seem new, so the comparison is refused before any row is judged.
TEST(Baseline, RefusesAThresholdAboveThisRuns) {
  const std::string table = fixture("EXAMPLE.TBL");
  const Baseline baseline = read_baseline(summary_of(table, 20), "base.json");
  const std::vector<RoutineRecord> rows = table_findings(table, 10).rows;
  try {
    compare(rows, 10, baseline);
    ADD_FAILURE() << "accepted";
  } catch (const BaselineThresholdAbove& failure) {
    EXPECT_EQ(baseline_diagnostic(failure),
              "base.json: baseline made with threshold 20, above this run's threshold 10 (it "
              "holds no routine rows below 20)");
    EXPECT_EQ(failure.baseline_threshold(), 20);
    EXPECT_EQ(failure.threshold(), 10);
  }
  // The limit itself is allowed: a run at 19 is below the baseline's 20 and refused, one at 20 is
  // not.
  EXPECT_THROW(check_baseline_threshold(baseline, 19), BaselineThresholdAbove);
  EXPECT_NO_THROW(check_baseline_threshold(baseline, 20));
  // The same baseline works once the run's threshold is raised to its own: the example's two rows
  // at 20 or above are both found unchanged.
  EXPECT_EQ(compare(table_findings(table, 20).rows, 20, baseline).counts.same, 2u);
}

// What the tests below look at in a comparison: one change for each row of the run, in the order
// of the rows, the totals, and the names of the baseline's rows that found no partner.
struct Compared {
  std::vector<Change> changes;
  ComparisonCounts counts;
  std::vector<std::string> gone;  // the routines
};

// Takes the baseline as text and reads it on each call, so every test that uses this runs the
// reader and the comparison together, as one path from summary to result.
Compared compared(const std::string& table, Integer threshold, const std::string& baseline_text) {
  const TableFindings findings = table_findings(table, threshold);
  const ComparisonResult comparison =
      compare(findings.rows, threshold, read_baseline(baseline_text, "base.json"));
  Compared result{.changes = {}, .counts = comparison.counts, .gone = {}};
  for (const RowComparison& each : comparison.rows) result.changes.push_back(each.change);
  for (const GoneRow& each : comparison.gone) result.gone.push_back(each.routine);
  return result;
}

// Names that a match on file and routine alone would confuse: one file name with two extensions,
// the same routine under both, rows before any source-file line, and names in Latin-1 and UTF-8
// that the summary writes alike.
const std::string confusable =
    row("before_any", 12) + row("before_any", 40) + source("parser", "c") + row("init", 15) +
    row("init", 30) + source("parser", "h") + row("init", 11) + source("caf\xe9", "") +
    row("ol\xe9", 20) + source("caf\xc3\xa9", "") + row("ol\xc3\xa9", 21) + "  TOTALS\r\n";

// Each table is compared with two baselines of itself, one with extensions and one without. In
// `confusable` seven rows reach the threshold of 10, and all seven must be the same. The last two,
// 20 and 21, are written under one file name and one routine name once Latin-1 has become UTF-8,
// so the names alone cannot tell them apart. Without extensions the three rows of `init`, 15, 30
// and 11, fall together as well.
TEST(Baseline, ATableAgainstItselfIsAllTheSame) {
  // The first element spells out the tuple's type, from which the list's type is deduced; the
  // braces after it could not give one.
  for (const auto& [what, table, threshold] :
       {std::tuple<const char*, std::string, Integer>{"the example", fixture("EXAMPLE.TBL"), 5},
        {"confusable names", confusable, 10},
        {"the example at threshold 0", fixture("EXAMPLE.TBL"), 0}}) {
    SCOPED_TRACE(what);
    const std::size_t rows = table_findings(table, threshold).rows.size();
    // The expected result is built from the number of rows found, so it holds at each threshold
    // without a figure of its own. The counts not named here are zero: a single row new, worse,
    // better or gone fails the test.
    const Compared expected{
        .changes = std::vector<Change>(rows, Change::same), .counts = {.same = rows}, .gone = {}};
    for (const std::string& baseline :
         {summary_of(table, threshold), earlier_summary_of(table, threshold)}) {
      const Compared got = compared(table, threshold, baseline);
      EXPECT_EQ(got.changes, expected.changes);
      EXPECT_EQ(got.counts, expected.counts);
      EXPECT_EQ(got.gone, expected.gone);
    }
  }
}

TEST(Baseline, OneRoutineRaisedAndOneAdded) {
  const std::string before = fixture("EXAMPLE.TBL");
  std::string after = before;
  // parse_term 6 -> 16 crosses the threshold; parse_expr 14 -> 15 grows above it.
  const std::size_t expr = after.find("  parse_expr     14");
  // Has to stop the test: npos plus 16 wraps round to 15, and the replacement would then change
  // some other part of the table.
  ASSERT_NE(expr, std::string::npos);
  after.replace(expr + 16, 3, " 15");
  // The new row goes in just before the first "lexer", which makes it the third row told. It moves
  // the rows after it down a line, and they still come out as the same: rows are not matched by
  // their line.
  after.insert(after.find("lexer"), row("parse_new", 11));
  const Compared got = compared(after, 10, summary_of(before, 10));
  EXPECT_EQ(got.changes, (std::vector<Change>{Change::worse, Change::same, Change::new_routine,
                                              Change::same, Change::same}));
  EXPECT_EQ(got.counts, (ComparisonCounts{.new_routines = 1, .worse = 1, .same = 3}));
  EXPECT_TRUE(got.gone.empty());
}

TEST(Baseline, MatchesRowsOfOneNameByTheirOrder) {
  // Leaves out the closing TOTALS line, so that a case can put more rows or another source file
  // after the two; the loop below adds it at the end.
  const auto table = [](int first, int second) {
    return source("parser", "c") + row("dup", first) + row("dup", second);
  };
  // Equal complexities are paired first, and what is left is paired in order. With 12, 20, 30
  // before and 14, 30, 11 after, the two 30s pair, then 14 meets 12 and is worse, and 11 meets 20
  // and is better. With 20, 30 before and 25, 20, 30 after, both old rows find their equal and 25
  // is left as new. Pairing by rank alone would have set 25 against 20 and called it worse.
  const struct {
    const char* what;
    std::string before;
    std::string after;
    std::vector<Change> changes;
    std::vector<std::string> gone;
  } cases[] = {
      {.what = "each to the one of its rank",
       .before = table(12, 30),
       .after = table(13, 29),
       .changes = {Change::worse, Change::better},
       .gone = {}},
      {.what = "a third one is new",
       .before = table(12, 30),
       .after = table(12, 30) + row("dup", 15),
       .changes = {Change::same, Change::same, Change::new_routine},
       .gone = {}},
      {.what = "the first one dropped: the one of equal complexity matches, the other is gone",
       .before = table(12, 30),
       .after = source("parser", "c") + row("dup", 30),
       .changes = {Change::same},
       .gone = {"dup"}},
      {.what = "one inserted before the others is the one new",
       .before = table(20, 30),
       .after = source("parser", "c") + row("dup", 25) + row("dup", 20) + row("dup", 30),
       .changes = {Change::new_routine, Change::same, Change::same},
       .gone = {}},
      {.what = "equal ones first, then the rest in order",
       .before = source("parser", "c") + row("dup", 12) + row("dup", 20) + row("dup", 30),
       .after = source("parser", "c") + row("dup", 14) + row("dup", 30) + row("dup", 11),
       .changes = {Change::worse, Change::same, Change::better},
       .gone = {}},
      {.what = "the same name under another extension counts apart",
       .before = table(12, 30),
       .after = table(12, 30) + source("parser", "h") + row("dup", 40),
       .changes = {Change::same, Change::same, Change::new_routine},
       .gone = {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string end = "  TOTALS\r\n";
    const Compared got = compared(c.after + end, 10, summary_of(c.before + end, 10));
    EXPECT_EQ(got.changes, c.changes);
    EXPECT_EQ(got.gone, c.gone);
  }
}

// A baseline that knows the extension of some rows only: the others are matched among the rows
// left after those.
TEST(Baseline, RowsWithoutExtensionMatchAmongThoseLeft) {
  const std::string table = source("parser", "c") + row("init", 15) + source("parser", "h") +
                            row("init", 11) + "  TOTALS\r\n";
  // No "version" here, for under version 2 a row without "ext" is refused. The row that has one
  // claims the `init` of parser.c, 15. The row without one is then left with the `init` of
  // parser.h, 11, so neither row of the run is new and nothing is gone.
  const std::string baseline =
      "{\"threshold\": 10, \"rows\": [\n"
      " {\"line\": 2, \"file\": \"parser\", \"ext\": \"c\", \"routine\": \"init\", \"complexity\": "
      "15},\n"
      " {\"line\": 4, \"file\": \"parser\", \"routine\": \"init\", \"complexity\": 11}]}";
  const Compared got = compared(table, 10, baseline);
  EXPECT_EQ(got.changes, (std::vector<Change>{Change::same, Change::same}));
  EXPECT_TRUE(got.gone.empty());
}

// The baseline is made at 5 and so holds all four rows, with `was_low` at 8 among them. The run at
// 10 must see what a baseline made at 10 would show: the 8 does not count, which makes `was_low`
// new at 12, and `lowered`, now 9, has left the run's rows and is gone like `removed`. The gone
// rows come in the baseline's order.
TEST(Baseline, GoneRowsAreThoseAtOrAboveThisRunsThreshold) {
  const std::string before = source("parser", "c") + row("kept", 20) + row("removed", 25) +
                             row("lowered", 30) + row("was_low", 8) + "  TOTALS\r\n";
  const std::string after =
      source("parser", "c") + row("kept", 20) + row("lowered", 9) + row("was_low", 12);
  const std::string baseline_text = summary_of(before, 5);
  // At 10, as a baseline made at 10 would say: "was_low" is new, "removed" and "lowered" gone.
  const Compared got = compared(after, 10, baseline_text);
  EXPECT_EQ(got.changes, (std::vector<Change>{Change::same, Change::new_routine}));
  EXPECT_EQ(got.gone, (std::vector<std::string>{"removed", "lowered"}));
  EXPECT_EQ(got.counts, (ComparisonCounts{.new_routines = 1, .same = 1, .gone = 2}));

  // The same two tables at the baseline's own threshold: `lowered` is now a row of the run, down
  // from 30 to 9, and `was_low` has its 8 to be measured against. That leaves `removed` as the one
  // row gone, with the line it had in the earlier table, 3, after the source line and `kept`.
  const ComparisonResult at_5 =
      compare(table_findings(after, 5).rows, 5, read_baseline(baseline_text, "base.json"));
  EXPECT_EQ(at_5.rows[1], (RowComparison{.change = Change::better, .baseline_complexity = 30}));
  EXPECT_EQ(at_5.rows[2], (RowComparison{.change = Change::worse, .baseline_complexity = 8}));
  ASSERT_EQ(at_5.gone.size(), 1u);
  EXPECT_EQ(
      at_5.gone[0],
      (GoneRow{.file = "parser", .ext = "c", .routine = "removed", .complexity = 25, .line = 3}));
}

// The text is read a piece at a time: a stream cut anywhere, and a text longer than one piece of
// the reader, read and place as the text in one piece would, by lines counted across the pieces.
TEST(Baseline, AStreamReadsAndPlacesAsTheWholeText) {
  // Complexities run from 10 to 59 and start again, so all 1500 routines reach the threshold of 10
  // and the row of r1400 is rows[1400].
  std::string table = source("parser", "c");
  for (int i = 0; i < 1500; ++i) {
    std::string name = "r";
    name += std::to_string(i);
    table += row(name, 10 + i % 50);
  }
  const std::string good = summary_of(table + "  TOTALS\r\n", 10);
  // Guards the test's own premise: at more than twice 64 KiB, a reader that takes 64 KiB at a time
  // needs three pieces or more, and the fault near the end lies far from the first.
  ASSERT_GT(good.size(), std::size_t{2} * 64 * 1024);
  std::string bad = good;
  // Finds the routine first and its complexity after it. The closing quote in the search keeps it
  // to this one name.
  const std::size_t fault = bad.find("\"complexity\":", bad.find("\"routine\":\"r1400\""));
  // Turns the number into a string by putting quotes round it: the closing one before the comma
  // that follows the value, the opening one straight after the 13 characters of the member's name
  // and colon. The text stays JSON, so the fault is one of shape and is placed at the value, by
  // its opening quote.
  bad.insert(bad.find(',', fault), "\"");
  bad.insert(fault + 13, "\"");
  const std::size_t value = fault + 13;
  const std::string before = bad.substr(0, value);
  // Worked out from the text itself, not written down, so the place stays right if the summary's
  // layout changes. The line is one more than the line breaks before the value. The column is the
  // distance from the last of them, which makes the first byte after a break column 1.
  const std::size_t line = 1 + std::count(before.begin(), before.end(), '\n');
  const std::size_t column = value - before.rfind('\n');
  const std::string placed_fault = "base.json:" + std::to_string(line) + ':' +
                                   std::to_string(column) +
                                   ": not a vorndal-filter summary: rows[1400].complexity is a "
                                   "string, not a whole number from -32768 to 32767";
  // 70000 is past 64 KiB, 65536, so for a reader with pieces of that size the text ends within its
  // second piece.
  const std::string cut = good.substr(0, 70000);
  // A NUL after the document, the last byte the reader takes, across the pieces too.
  const std::string after = good + "\n" + '\0' + "{}";
  const std::size_t good_lines = std::count(good.begin(), good.end(), '\n');
  const std::string placed_after =
      "base.json:" + std::to_string(good_lines + 2) + ":1: text after the summary's end";
  // The sizes put the cuts in different spots: after every byte, at uneven lengths, and at 65535,
  // one byte short of 64 KiB, where a cut falls next to the end of a piece of that size.
  for (const std::vector<std::size_t>& pieces :
       {std::vector<std::size_t>{}, {1}, {7, 1, 4093}, {65535}}) {
    SCOPED_TRACE(pieces.empty() ? 0 : pieces[0]);
    // The same good text is read once from the stream and once whole; both must give the same 1500
    // rows, so a row lost or read twice at a cut would show.
    MemoryStream good_stream(good, pieces);
    const Baseline streamed = read_baseline(good_stream, "base.json");
    const Baseline whole = read_baseline(good, "base.json");
    EXPECT_EQ(streamed.rows.size(), 1500u);
    EXPECT_TRUE(std::equal(streamed.rows.begin(), streamed.rows.end(), whole.rows.begin(),
                           whole.rows.end()));
    // The pairs hold references, so `text` is the very string named in the list. That is what lets
    // the check below know `cut` by its address; with copies it would take the cut text for one of
    // the others. The diagnostic given beside `cut` only fills the place and is not compared.
    for (const auto& [text, diagnostic] :
         {std::pair<const std::string&, std::string>{bad, placed_fault},
          {after, placed_after},
          {cut, baseline_diagnostic(BadBaseline("", {}))}}) {
      MemoryStream stream(text, pieces);
      try {
        read_baseline(stream, "base.json");
        ADD_FAILURE() << "accepted";
      } catch (const BadBaseline& failure) {
        // Reads the same text in one piece and expects the same diagnostic, place included. For
        // the cut text this is the whole check, as no figure of its own is worked out for where it
        // ends.
        try {
          read_baseline(text, "base.json");
        } catch (const BadBaseline& same) {
          EXPECT_EQ(baseline_diagnostic(failure), baseline_diagnostic(same));
        }
        if (&text != &cut) {
          EXPECT_EQ(baseline_diagnostic(failure), diagnostic);
        }
      }
    }
  }
}

// The members are read as they pass, in any order, but the faults are told as of the whole text:
// none before the text has proved to be JSON, and the rows' under the version the summary turns
// out to have.
TEST(Baseline, FaultsAreToldOnceTheWholeTextIsRead) {
  // This row is a fault or not depending on the version: under version 2 it lacks its "ext",
  // without a version it is good. Since "version" may come after "rows", the reader can judge the
  // row only when the whole object has passed.
  const std::string row_without_ext =
      "{\"line\": 6, \"file\": \"p\", \"routine\": \"x\", \"complexity\": 4}";
  // When a text has several faults, these cases fix which one is told. A cut text and text after
  // the summary both come before a duplicate, a duplicate before a fault of shape, and the version
  // before a missing threshold. In the case of two lists the first holds a bare 5, which is no
  // row, yet the second "rows", at column 31, is what is told.
  const struct {
    const char* what;
    std::string text;
    std::string diagnostic;  // empty: read
  } cases[] = {
      {.what = "a newer version in a text cut short",
       .text = "{\"version\": 3, \"threshold\": 10, \"rows\": [",
       .diagnostic = "base.json:1:42: not JSON: syntax error while parsing value - unexpected end "
                     "of input; expected '[', '{', or a literal"},
      {.what = "a version after the rows, which then need their extension",
       .text = "{\"rows\": [" + row_without_ext + "], \"threshold\": 1, \"version\": 2}",
       .diagnostic = "base.json:1:11: not a vorndal-filter summary: rows[0] has no \"ext\""},
      {.what = "no version after the rows, which then need none",
       .text = "{\"rows\": [" + row_without_ext + "], \"threshold\": 1}",
       .diagnostic = ""},
      {.what = "two lists of rows",
       .text = "{\"threshold\": 1, \"rows\": [5], \"rows\": [" + row_without_ext + "]}",
       .diagnostic = "base.json:1:31: duplicate member \"rows\""},
      {.what = "a duplicate in a text cut short",
       .text = "{\"threshold\": 1, \"threshold\": 1, \"rows\": [",
       .diagnostic = "base.json:1:43: not JSON: syntax error while parsing value - unexpected end "
                     "of input; expected '[', '{', or a literal"},
      {.what = "a duplicate and text after the summary",
       .text = "{\"threshold\": 1, \"threshold\": 1, \"rows\": []} []",
       .diagnostic = "base.json:1:46: text after the summary's end"},
      {.what = "names of one object again in the objects around it, beside it and within it",
       .text = "{\"threshold\": 1, \"rows\": [" + row_without_ext +
               "], \"x\": [{\"rows\": "
               "{\"rows\": 1, \"x\": 2}}, {\"rows\": 3}]}",
       .diagnostic = ""},
      {.what = "only white space after the summary",
       .text = "{\"threshold\": 1, \"rows\": [" + row_without_ext + "]}\n \t\r\n\n",
       .diagnostic = ""},
      {.what = "a bad version before a missing threshold",
       .text = "{\"rows\": [], \"version\": 1}",
       .diagnostic = "base.json:1:25: not a vorndal-filter summary: version is 1, not the whole "
                     "number 2 or 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const Baseline baseline = read_baseline(c.text, "base.json");
      // An accepted text must be one whose diagnostic is empty; this stands in for a failure when
      // a case that should be refused is read. A good text that is refused fails in the handler
      // instead, its message compared with the empty one.
      EXPECT_EQ(c.diagnostic, "");
      EXPECT_EQ(
          baseline.rows,
          (std::vector<BaselineRow>{
              {.file = "p", .ext = std::nullopt, .routine = "x", .complexity = 4, .line = 6}}));
    } catch (const BadBaseline& failure) {
      EXPECT_EQ(baseline_diagnostic(failure), c.diagnostic);
    }
  }
}

// The streaming comparison, told a source file at a time as the table's bytes name them, with a
// baseline of version 2, whose names are the text its summary wrote.
TEST(Baseline, AComparisonIsToldOneFileAtATime) {
  const std::string table =
      source("caf\xe9", "c") + row("old", 20) + row("gone", 30) + row("gone", 31) + "  TOTALS\r\n";
  const Baseline baseline = read_baseline(summary_of(table, 10), "base.json");
  ASSERT_EQ(baseline.version, 2u);
  Comparison comparison(baseline, 10);
  // The comparison refers to the baseline it was given and keeps no copy, so the baseline has to
  // outlive it.
  EXPECT_EQ(&comparison.baseline(), &baseline);
  // One slot, for the one routine told in each call. The next call writes over it, which is why
  // the helper below returns the result by value.
  std::vector<std::optional<RowComparison>> results(1);
  const auto compared = [&](std::optional<std::string_view> file,
                            std::optional<std::string_view> ext, std::string_view routine,
                            Integer complexity) {
    const FileRoutine routines[] = {{.routine = routine, .complexity = complexity}};
    comparison.compare_file(file, ext, routines, results);
    return results[0];
  };
  // The Latin-1 name matches the baseline's UTF-8 one; a row without a file matches nothing.
  EXPECT_EQ(compared("caf\xe9", "c", "old", 25),
            (RowComparison{.change = Change::worse, .baseline_complexity = 20}));
  // The same file told a second time, now spelled in UTF-8: its rows can still be matched after
  // the first call. The 30 finds its equal, and the 31 is left without a partner.
  EXPECT_EQ(compared("caf\xc3\xa9", "c", "gone", 30),
            (RowComparison{.change = Change::same, .baseline_complexity = 30}));
  // A result left at its defaults means a new routine, as the count of one new routine below
  // confirms. `old` is in the baseline, but under a file, and so is not matched.
  EXPECT_EQ(compared(std::nullopt, std::nullopt, "old", 20), RowComparison{});
  EXPECT_EQ(comparison.counts(), (ComparisonCounts{.new_routines = 1, .worse = 1, .same = 1}));
  // The rows left over are known only when no more files will come, so their count and the rows
  // themselves are read after this call. Until then the count of gone rows is still 0.
  comparison.finish();
  EXPECT_EQ(comparison.counts().gone, 1u);
  std::vector<GoneRow> gone;
  comparison.for_each_gone([&](const GoneRow& each) { gone.push_back(each); });
  // The file's name comes back in the baseline's UTF-8 spelling, not in the Latin-1 bytes of the
  // table, with the line the row had in the baseline's table, 4.
  EXPECT_EQ(
      gone,
      (std::vector<GoneRow>{
          {.file = "caf\xc3\xa9", .ext = "c", .routine = "gone", .complexity = 31, .line = 4}}));
  // The threshold is checked on construction, before any file is told: 9 is below the baseline's
  // 10.
  EXPECT_THROW(Comparison(baseline, 9), BaselineThresholdAbove);
}

}  // namespace
}  // namespace vorndal
