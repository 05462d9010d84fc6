// The comparison told every routine of a run, as a run tells it, against summaries of version 3
// (which record every routine, names by their bytes) and of version 2: routines that cross the
// threshold either way, overloads, names that are not UTF-8, and what the summary and the sinks
// are told of them.

#include "report/comparison.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/baseline.h"
#include "report/findings_sink.h"
#include "support/table_findings.h"
#include "support/tables.h"

namespace vorndal {
namespace {

using json = nlohmann::json;

// The summary of `after` at `threshold` against the summary of `before` at `baseline_threshold`.
json compared(const std::string& before, Integer baseline_threshold, const std::string& after,
              Integer threshold, std::span<FindingsSink* const> sinks = {}) {
  const Baseline baseline =
      read_baseline(table_summary(before + totals(), baseline_threshold), "base.json");
  EXPECT_EQ(baseline.version, 3u);
  return json::parse(table_summary(after + totals(), threshold, &baseline, sinks));
}

// What a sink is told of the rows that fell below the threshold.
class FellBelowSink final : public FindingsSink {
 public:
  void row(const FoundRow&) override {}
  void fell_below(const FoundRow& row) override {
    told.push_back(std::string(row.routine()) + ' ' + std::to_string(row.complexity()) + ' ' +
                   std::to_string(*row.comparison()->baseline_complexity));
  }
  void finish(const RunFacts&) override {}
  std::vector<std::string> told;
};

TEST(Comparison, RoutinesAcrossTheThresholdAreBetterOrWorseNotGoneOrNew) {
  const std::string before = source("parser", "c") + row("shrinks", 15) + row("grows", 11) +
                             row("stays", 20) + row("leaves", 30) + row("low", 3);
  const std::string after = source("parser", "c") + row("shrinks", 14) + row("grows", 15) +
                            row("stays", 20) + row("low", 4);
  FellBelowSink sink;
  FindingsSink* const sinks[] = {&sink};
  const json summary = compared(before, 15, after, 15, sinks);
  const json& rows = summary["rows"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["routine"], "grows");
  EXPECT_EQ(rows[0]["change"], "worse");
  EXPECT_EQ(rows[0]["baseline_complexity"], 11);
  EXPECT_EQ(rows[1]["change"], "same");
  const json& base = summary["baseline"];
  EXPECT_EQ(base["gone_rows"], json::parse(R"([{"line": 5, "file": "parser", "ext": "c",
      "routine": "leaves", "complexity": 30}])"));
  EXPECT_EQ(base["better_rows"], json::parse(R"([{"line": 2, "file": "parser", "ext": "c",
      "routine": "shrinks", "complexity": 14, "baseline_complexity": 15, "change": "better"}])"));
  EXPECT_EQ(base["new"], 0);
  EXPECT_EQ(base["worse"], 1);
  EXPECT_EQ(base["same"], 1);
  EXPECT_EQ(base["better"], 1);
  EXPECT_EQ(base["gone"], 1);
  EXPECT_EQ(sink.told, std::vector<std::string>{"shrinks 14 15"});

  // A baseline of version 3 made at a higher threshold still knows the routines below it.
  const json lower = compared(before, 25, after, 10);
  ASSERT_EQ(lower["rows"].size(), 3u);
  EXPECT_EQ(lower["rows"][0]["change"], "better");
  EXPECT_EQ(lower["rows"][0]["baseline_complexity"], 15);
  EXPECT_EQ(lower["rows"][1]["change"], "worse");
  EXPECT_EQ(lower["rows"][1]["baseline_complexity"], 11);
  EXPECT_EQ(lower["baseline"]["new"], 0);
}

TEST(Comparison, AnInsertedOverloadIsTheOneNewRow) {
  const std::string before = source("queue", "adb") + row("Put", 20) + row("Put", 30);
  const std::string after = source("queue", "adb") + row("Put", 25) + row("Put", 20) +
                            row("Put", 30) + source("other", "c") + row("Put", 40);
  const json summary = compared(before, 10, after, 10);
  std::vector<std::string> changes;
  for (const json& each : summary["rows"]) changes.push_back(each["change"]);
  EXPECT_EQ(changes, (std::vector<std::string>{"new", "same", "same", "new"}));
  EXPECT_EQ(summary["baseline"]["new"], 2);
  EXPECT_EQ(summary["baseline"]["gone"], 0);
  // Below the threshold too: the overload that fell below is matched by its order after the
  // equal pairs, and the rows stay in table order.
  const json lower =
      compared(before, 10, source("queue", "adb") + row("Put", 30) + row("Put", 5), 10);
  ASSERT_EQ(lower["rows"].size(), 1u);
  EXPECT_EQ(lower["rows"][0]["change"], "same");
  EXPECT_EQ(lower["baseline"]["better_rows"][0]["baseline_complexity"], 20);
  EXPECT_EQ(lower["below"], json::parse(R"([[0, "Put", 5, 3]])"));
}

// Names by their bytes with a baseline of version 3; by the text the summary wrote with one of
// version 2.
TEST(Comparison, NamesOfAVersionThreeBaselineMatchByTheirBytes) {
  const std::string latin1 = source("m\xff", "c") + row("r\xff", 20) + row("s", 5);
  const std::string utf8 = source("m\xc3\xbf", "c") + row("r\xc3\xbf", 20) + row("s", 5);
  const std::string summary = table_summary(latin1 + totals(), 10);
  const json written = json::parse(summary);
  EXPECT_EQ(written["rows"][0]["file"], "m\xc3\xbf");
  EXPECT_EQ(written["rows"][0]["file_bytes"], "6dff");
  EXPECT_EQ(written["rows"][0]["routine_bytes"], "72ff");
  EXPECT_FALSE(written["rows"][0].contains("ext_bytes"));
  EXPECT_EQ(written["below_files"][0]["file_bytes"], "6dff");

  const Baseline v3 = read_baseline(summary, "base.json");
  ASSERT_EQ(v3.rows.size(), 2u);
  EXPECT_EQ(v3.rows[0].file, "m\xff");
  EXPECT_EQ(v3.rows[0].routine, "r\xff");
  EXPECT_EQ(v3.rows[1].routine, "s");
  const json against_utf8 = json::parse(table_summary(utf8 + totals(), 10, &v3));
  EXPECT_EQ(against_utf8["rows"][0]["change"], "new");
  EXPECT_EQ(against_utf8["baseline"]["gone_rows"][0]["routine"], "r\xc3\xbf");
  EXPECT_EQ(against_utf8["baseline"]["gone_rows"][0]["routine_bytes"], "72ff");
  const json against_itself = json::parse(table_summary(latin1 + totals(), 10, &v3));
  EXPECT_EQ(against_itself["rows"][0]["change"], "same");

  // Version 2: the names as written, against which the Latin-1 reading of the bytes matches.
  json v2_text = written;
  v2_text["version"] = 2;
  v2_text.erase("below_files");
  v2_text.erase("below");
  const Baseline v2 = read_baseline(v2_text.dump(), "base.json");
  EXPECT_EQ(v2.rows[0].routine, "r\xc3\xbf");
  EXPECT_EQ(json::parse(table_summary(utf8 + totals(), 10, &v2))["rows"][0]["change"], "same");
  EXPECT_EQ(json::parse(table_summary(latin1 + totals(), 10, &v2))["rows"][0]["change"], "same");
}

TEST(Comparison, ListsBelowTheThresholdAreRead) {
  const struct {
    const char* what;
    std::string lists;
    std::string diagnostic;
  } cases[] = {
      {.what = "sound",
       .lists = R"("below_files": [{"file": "a", "ext": "c"}],
        "below": [[0, "x", 3, 9], [null, "y", -2, 1, "79"]])",
       .diagnostic = ""},
      {.what = "no below",
       .lists = R"("below_files": [])",
       .diagnostic = "base.json: not a vorndal-filter summary: no \"below\""},
      {.what = "a file beyond the list",
       .lists = R"("below_files": [], "below": [[1, "x", 3, 9]])",
       .diagnostic = "base.json:2:32: not a vorndal-filter summary: below[0][0] is 1, not an index "
                     "of below_files (which has 0 entries)"},
      {.what = "three entries",
       .lists = R"("below_files": [], "below": [[null, "x", 3]])",
       .diagnostic = "base.json:2:31: not a vorndal-filter summary: below[0] has 3 entries, not 4 "
                     "(file, routine, complexity, line) or 5 (and the routine's bytes)"},
      {.what = "bytes that are not hexadecimal",
       .lists = R"("below_files": [{"file": "a", "ext": "c", "ext_bytes": "6"}], "below": [])",
       .diagnostic = "base.json:2:57: not a vorndal-filter summary: below_files[0].ext_bytes is a "
                     "string, not a string of hexadecimal digits, two a byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "{\"version\": 3, \"threshold\": 10, \"rows\": [],\n " + c.lists + "}";
    try {
      const Baseline baseline = read_baseline(text, "base.json");
      EXPECT_EQ(c.diagnostic, "");
      EXPECT_EQ(baseline.rows,
                (std::vector<BaselineRow>{
                    {.file = std::nullopt,
                     .ext = std::nullopt,
                     .routine = "y",
                     .complexity = -2,
                     .line = 1},
                    {.file = "a", .ext = "c", .routine = "x", .complexity = 3, .line = 9}}));
    } catch (const BadBaseline& failure) {
      EXPECT_EQ(baseline_diagnostic(failure), c.diagnostic);
    }
  }
}

}  // namespace
}  // namespace vorndal
