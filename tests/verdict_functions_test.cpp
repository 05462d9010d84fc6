// The command line's verdict as functions of plain values: the warning line of each row -w
// tells, the warning of text after the stop line, the gate's line and the exit status, and the
// warnings' sink, which tells only the rows the gate counts.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "command_line/held_text.h"
#include "command_line/verdict.h"
#include "run/exit_status.h"

namespace vorndal {
namespace {

// Each case gives a row's facts and the exact line expected for them, always against threshold 10.
// A comparison adds a tail to the line: worse with baseline complexity 12 ends in ", baseline 12",
// a new routine ends in ", new against the baseline", and a row without a comparison ends at the
// threshold.
TEST(VerdictFunctions, WarningLines) {
  const struct {
    const char* what;
    // Only the standard input case sets this. The name goes into the line as it is given, so
    // "standard input" stands where a file name would, before ":9:".
    std::string table = "t.tbl";
    // A `source_file` left out and one set to "" are different states: the first gives "main has",
    // the second "r () has". Code that treats empty as absent would break the third case.
    WarnedRow row;
    std::string line;
  } cases[] = {
      {.what = "a row under a source file",
       .row = {.line = 6, .routine = "parse_expr", .source_file = "parser.c", .complexity = 14},
       .line = "t.tbl:6: warning: parse_expr (parser.c) has complexity 14, threshold 10\n"},
      {.what = "a row before any source-file line",
       .row = {.line = 3, .routine = "main", .complexity = 10},
       .line = "t.tbl:3: warning: main has complexity 10, threshold 10\n"},
      {.what = "a source-file line with empty names still shows its parentheses",
       .row = {.line = 4, .routine = "r", .source_file = "", .complexity = 12},
       .line = "t.tbl:4: warning: r () has complexity 12, threshold 10\n"},
      {.what = "a table on standard input",
       .table = "standard input",
       .row = {.line = 9, .routine = "r", .complexity = 11},
       .line = "standard input:9: warning: r has complexity 11, threshold 10\n"},
      {.what = "worse than the baseline",
       .row = {.line = 6,
               .routine = "parse_expr",
               .source_file = "parser.c",
               .complexity = 14,
               .comparison = RowComparison{.change = Change::worse, .baseline_complexity = 12}},
       .line = "t.tbl:6: warning: parse_expr (parser.c) has complexity 14, threshold 10, "
               "baseline 12\n"},
      {.what = "new against the baseline",
       .row = {.line = 7,
               .routine = "fresh",
               .complexity = 30,
               .comparison = RowComparison{.change = Change::new_routine}},
       .line = "t.tbl:7: warning: fresh has complexity 30, threshold 10, new against the "
               "baseline\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The row of complexity 10 meets the threshold exactly and is worded like those above it,
    // since reaching the threshold is enough to be told.
    EXPECT_EQ(warning_line(c.table, c.row, 10), c.line);
  }
}

// `gate_counts` sees the comparison alone, neither the row's complexity nor the threshold, so rows
// below the threshold must be sorted out before it is asked.
TEST(VerdictFunctions, GateCountsEveryRowOrTheNewAndTheWorse) {
  // No comparison means a run without a baseline, where every row handed over counts.
  EXPECT_TRUE(gate_counts(std::nullopt));
  EXPECT_TRUE(gate_counts(RowComparison{.change = Change::new_routine}));
  EXPECT_TRUE(gate_counts(RowComparison{.change = Change::worse, .baseline_complexity = 3}));
  // A row that was already at 14 and still is does not count, however high it stands: a baseline
  // excuses what it already holds.
  EXPECT_FALSE(gate_counts(RowComparison{.change = Change::same, .baseline_complexity = 14}));
  EXPECT_FALSE(gate_counts(RowComparison{.change = Change::better, .baseline_complexity = 20}));
}

// With a baseline the gate's number is new plus worse, not `at_or_above`: of 5 rows, 1 new and 2
// worse give "3 routines", and the 2 unchanged ones drop out. With 4 the same and 1 better that
// sum is 0, so nothing is told and the status stays `exit_complete`, although 5 rows are at or
// above the threshold.
TEST(VerdictFunctions, TextAfterTheStopLineTheGateAndTheStatus) {
  // The 40 in this line is the `text_after` of the cases that expect it; a case that leaves the
  // field out gets no such warning.
  const std::string after =
      "vorndal-filter: t.tbl:40: warning: text after the TOTALS line is "
      "not read\n";
  const struct {
    const char* what;
    RunOutcome outcome;
    std::string told;
    int status;
  } cases[] = {
      {.what = "nothing at or above, no gate",
       .outcome = {.table_file = "t.tbl", .threshold = 10},
       .told = "",
       .status = exit_complete},
      {.what = "rows at or above without the gate: nothing told",
       .outcome = {.table_file = "t.tbl", .threshold = 10, .at_or_above = 4},
       .told = "",
       .status = exit_complete},
      {.what = "the gate without a row does not trip",
       .outcome = {.table_file = "t.tbl", .threshold = 10, .fail_at_threshold = true},
       .told = "",
       .status = exit_complete},
      {.what = "the gate trips on one row",
       .outcome =
           {.table_file = "t.tbl", .threshold = 10, .fail_at_threshold = true, .at_or_above = 1},
       .told = "vorndal-filter: 1 routine at or above 10\n",
       .status = exit_at_threshold},
      {.what = "the gate trips on four rows, after the text-after warning",
       .outcome = {.table_file = "t.tbl",
                   .threshold = 10,
                   .fail_at_threshold = true,
                   .at_or_above = 4,
                   .text_after = 40},
       .told = after + "vorndal-filter: 4 routines at or above 10\n",
       .status = exit_at_threshold},
      {.what = "text after the stop line alone",
       .outcome = {.table_file = "t.tbl", .threshold = 10, .text_after = 40},
       .told = after,
       .status = exit_complete},
      {.what = "against a baseline only the new and the worse count",
       .outcome = {.table_file = "t.tbl",
                   .threshold = 10,
                   .fail_at_threshold = true,
                   .at_or_above = 5,
                   .against = ComparisonCounts{.new_routines = 1, .worse = 2, .same = 2}},
       .told = "vorndal-filter: 3 routines at or above 10 new or worse than the baseline: 1 new, "
               "2 worse\n",
       .status = exit_at_threshold},
      {.what = "against a baseline with none new or worse the gate does not trip",
       .outcome = {.table_file = "t.tbl",
                   .threshold = 10,
                   .fail_at_threshold = true,
                   .at_or_above = 5,
                   .against = ComparisonCounts{.same = 4, .better = 1}},
       .told = "",
       .status = exit_complete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Verdict told = verdict(c.outcome);
    // The text and the status are checked apart because they can differ in kind: the warning of
    // text after the stop line is told while the status remains `exit_complete`.
    EXPECT_EQ(told.told, c.told);
    EXPECT_EQ(told.status, c.status);
  }
}

// A baseline made for the other language is told after the text-after warning and before the
// gate's line, and changes no status; one of the same language, or of none known, is not.
TEST(VerdictFunctions, BaselineOfTheOtherLanguage) {
  // The baseline's language comes first and the run's second; swapping them would still give a
  // plausible sentence, but a wrong one. The first argument is the whole phrase with its quotes,
  // so that a baseline on standard input can go without them.
  EXPECT_EQ(language_warning("baseline 'main.json'", SourceLanguage::ada, SourceLanguage::c),
            "vorndal-filter: warning: baseline 'main.json' was made for Ada, this run is for C\n");
  EXPECT_EQ(language_warning("baseline on standard input", SourceLanguage::c, SourceLanguage::ada),
            "vorndal-filter: warning: baseline on standard input was made for C, this run is for "
            "Ada\n");
  // An empty string means there is nothing to warn of.
  EXPECT_EQ(language_warning("baseline 'b.json'", SourceLanguage::ada, SourceLanguage::ada), "");

  // All three lines are due at once here, which fixes their order. `at_or_above` is left unset,
  // yet the gate trips on the 1 new routine, because with `against` present the count is taken
  // from there.
  const RunOutcome gated{.table_file = "t.tbl",
                         .threshold = 10,
                         .fail_at_threshold = true,
                         .against = ComparisonCounts{.new_routines = 1},
                         .text_after = 40,
                         .language = SourceLanguage::c,
                         .baseline = "baseline 'b.json'",
                         .baseline_language = SourceLanguage::ada};
  const Verdict told = verdict(gated);
  EXPECT_EQ(told.told,
            "vorndal-filter: t.tbl:40: warning: text after the TOTALS line is not read\n"
            "vorndal-filter: warning: baseline 'b.json' was made for Ada, this run is for C\n"
            "vorndal-filter: 1 routine at or above 10 new or worse than the baseline: 1 new, 0 "
            "worse\n");
  EXPECT_EQ(told.status, exit_at_threshold);
  // The gate and the text after the stop line are switched off as well, so that anything still
  // told could only be the language warning. `against` keeps its 1 new routine, which tells
  // nothing without the gate.
  RunOutcome unknown = gated;
  unknown.baseline_language = std::nullopt;
  unknown.fail_at_threshold = false;
  unknown.text_after = std::nullopt;
  EXPECT_EQ(verdict(unknown).told, "");
  EXPECT_EQ(verdict(unknown).status, exit_complete);
}

// The sink holds the lines of the rows the gate counts, in the order it is told them.
TEST(VerdictFunctions, WarningSinkHoldsTheCountedRowsInOrder) {
  // The sink puts its lines into this object, which is read after the rows are told; declared
  // first, it also outlives the sink.
  TextHeldInMemory held;
  WarningLines warnings("t.tbl", 10, held);
  const std::string row_text = "  worse_one      14";
  // The two parts are joined with a dot in the line, giving "parser.c".
  const std::optional<SourceFileName> file = SourceFileName{.file = "parser", .ext = "c"};
  const RowComparison worse{.change = Change::worse, .baseline_complexity = 12};
  const RowComparison same{.change = Change::same, .baseline_complexity = 14};
  warnings.row(FoundRow(6, row_text, 14, file, &worse));
  // This row has the same complexity, 14, as the one before it, but is unchanged from the
  // baseline, so it must leave no line between those of 6 and 8.
  warnings.row(FoundRow(7, "  same_one       14", 14, file, &same));
  warnings.row(FoundRow(8, "  plain          11", 11, std::nullopt, nullptr));
  struct Collect final : ByteSink {
    std::string text;
    // Appending keeps the text whole even if it arrives in several pieces.
    void write(std::string_view bytes) override { text += bytes; }
  } out;
  EXPECT_FALSE(held.empty());
  held.write_to(out);
  EXPECT_EQ(out.text,
            "t.tbl:6: warning: worse_one (parser.c) has complexity 14, threshold 10, baseline 12\n"
            "t.tbl:8: warning: plain has complexity 11, threshold 10\n");
}

}  // namespace
}  // namespace vorndal
