// The run's findings as the scan gathers them: the count alone, the rows' records, or the source
// files' records too, each file with the rows beneath it up to the next source-file line.

#include "report/run_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "support/memory_stream.h"
#include "support/table_findings.h"
#include "support/tables.h"
#include "text/line_source.h"

namespace vorndal {
namespace {

// What the findings keep of a scan, as asked: the count alone, the rows' records too (each under
// the latest source-file line before it), or the source files' records as well, with their counts
// and highest complexity.
TEST(RunFindings, KeepsWhatItIsAskedFor) {
  const std::string table = heading() + row("lonely", " 30") + source("first") + row("b", "  3") +
                            row("a", " 12") + row("d", "  7") + source("second") + row("e", "  2") +
                            row("f", "  8") + source("third") + source("fourth") + row("c", " 40") +
                            row("z", "  0") + "  TOTALS\r\n";
  for (const RunFindings::Keep keep :
       {RunFindings::Keep::count, RunFindings::Keep::rows, RunFindings::Keep::rows_and_files}) {
    SCOPED_TRACE(static_cast<int>(keep));
    MemoryStream stream(table);
    LineSource source_lines(stream, table_block, "T.TBL");
    LineBuffer line_buffer = blank_line;
    ComplexityProfile profile;
    RunFindings findings(keep);
    filter_table(source_lines, line_buffer, 10, profile, findings);
    EXPECT_EQ(findings.at_or_above(), 3u);
    const std::vector<RoutineRecord> rows(findings.rows().begin(), findings.rows().end());
    EXPECT_EQ(rows, keep == RunFindings::Keep::count ? std::vector<RoutineRecord>{}
                                                     : table_findings(table, 10).rows);
    const std::vector<SourceFileRecord> files(findings.files().begin(), findings.files().end());
    const std::vector<SourceFileRecord> all_files = {
        {.line = 3, .file = "first", .ext = "c", .routines = 3, .at_or_above = 1, .highest = 12},
        {.line = 7, .file = "second", .ext = "c", .routines = 2, .at_or_above = 0, .highest = 8},
        {.line = 10, .file = "third", .ext = "c", .routines = 0, .at_or_above = 0, .highest = {}},
        {.line = 11, .file = "fourth", .ext = "c", .routines = 1, .at_or_above = 1, .highest = 40}};
    EXPECT_EQ(files, keep == RunFindings::Keep::rows_and_files ? all_files
                                                               : std::vector<SourceFileRecord>{});
  }
}

// At threshold 0 a row of complexity 0 is reported, under its file, though the profile never
// counts it: the file holds one row at or above the threshold, no routine and no highest.
TEST(RunFindings, RowOfComplexityZeroAtThresholdZero) {
  const std::string table = heading() + source("zero") + row("nothing", "  0") + "  TOTALS\r\n";
  MemoryStream stream(table);
  LineSource source_lines(stream, table_block, "T.TBL");
  LineBuffer line_buffer = blank_line;
  WideComplexityProfile profile;
  RunFindings findings(RunFindings::Keep::rows_and_files);
  filter_table(source_lines, line_buffer, 0, profile, findings);
  EXPECT_EQ(findings.at_or_above(), 1u);
  const std::vector<SourceFileRecord> files(findings.files().begin(), findings.files().end());
  EXPECT_EQ(files, (std::vector<SourceFileRecord>{
                       {.line = 2, .file = "zero", .ext = "c", .at_or_above = 1, .highest = {}}}));
}

}  // namespace
}  // namespace vorndal
