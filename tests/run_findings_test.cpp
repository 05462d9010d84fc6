// The run's findings as the scan tells them to the structured outputs: the count alone, the rows
// with their records, or the source files' records too, each file with the rows beneath it up to
// the next source-file line.

#include "report/run_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "support/findings_collector.h"
#include "support/memory_stream.h"
#include "support/table_findings.h"
#include "support/tables.h"
#include "text/line_source.h"

namespace vorndal {
namespace {

// What the findings tell of a scan, as asked: the count alone (no sink), the rows' records (each
// under the latest source-file line before it), or the source files' records as well, with their
// counts and highest complexity, each told once the rows beneath it are.
TEST(RunFindings, TellsWhatItIsAskedFor) {
  const std::string table = heading() + row("lonely", " 30") + source("first") + row("b", "  3") +
                            row("a", " 12") + row("d", "  7") + source("second") + row("e", "  2") +
                            row("f", "  8") + source("third") + source("fourth") + row("c", " 40") +
                            row("z", "  0") + "  TOTALS\r\n";
  enum class Asked { count, rows, rows_and_files };
  for (const Asked asked : {Asked::count, Asked::rows, Asked::rows_and_files}) {
    SCOPED_TRACE(static_cast<int>(asked));
    MemoryStream stream(table);
    LineSource source_lines(stream, table_block, Place{.role = "table", .file = "T.TBL"});
    LineBuffer line_buffer = blank_line;
    ComplexityProfile profile;
    FindingsCollector collector;
    FindingsSink* const sinks[] = {&collector};
    RunFindings findings(std::span<FindingsSink* const>(sinks).first(asked == Asked::count ? 0 : 1),
                         {.files = asked == Asked::rows_and_files}, nullptr);
    filter_table(source_lines, line_buffer, 10, profile, findings);
    EXPECT_EQ(findings.at_or_above(), 3u);
    EXPECT_EQ(collector.rows, asked == Asked::count ? std::vector<RoutineRecord>{}
                                                    : table_findings(table, 10).rows);
    const std::vector<SourceFileRecord>& files = collector.files;
    const std::vector<SourceFileRecord> all_files = {
        {.line = 3, .file = "first", .ext = "c", .routines = 3, .at_or_above = 1, .highest = 12},
        {.line = 7, .file = "second", .ext = "c", .routines = 2, .at_or_above = 0, .highest = 8},
        {.line = 10, .file = "third", .ext = "c", .routines = 0, .at_or_above = 0, .highest = {}},
        {.line = 11, .file = "fourth", .ext = "c", .routines = 1, .at_or_above = 1, .highest = 40}};
    EXPECT_EQ(files, asked == Asked::rows_and_files ? all_files : std::vector<SourceFileRecord>{});
  }
}

// At threshold 0 a row of complexity 0 is reported, under its file, though the profile never
// counts it: the file holds one row at or above the threshold, no routine and no highest.
TEST(RunFindings, RowOfComplexityZeroAtThresholdZero) {
  const std::string table = heading() + source("zero") + row("nothing", "  0") + "  TOTALS\r\n";
  MemoryStream stream(table);
  LineSource source_lines(stream, table_block, Place{.role = "table", .file = "T.TBL"});
  LineBuffer line_buffer = blank_line;
  WideComplexityProfile profile;
  FindingsCollector collector;
  FindingsSink* const sinks[] = {&collector};
  RunFindings findings(sinks, {.files = true}, nullptr);
  filter_table(source_lines, line_buffer, 0, profile, findings);
  EXPECT_EQ(findings.at_or_above(), 1u);
  EXPECT_EQ(collector.files,
            (std::vector<SourceFileRecord>{
                {.line = 2, .file = "zero", .ext = "c", .at_or_above = 1, .highest = {}}}));
}

}  // namespace
}  // namespace vorndal
