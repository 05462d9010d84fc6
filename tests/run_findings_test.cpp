// The run's findings as the scan gathers them: the count alone, the rows' records, or the source
// files' records too, each file with the rows beneath it up to the next source-file line.

#include "report/run_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "support/memory_stream.h"
#include "support/tables.h"
#include "text/line_source.h"

namespace vorndal {
namespace {

// A row before any source-file line; a file with rows above and below the threshold; one with rows
// below it only; one with no rows, then one whose only row has complexity 0, which the profile
// does not count but threshold 0 reports; a file-level row, counted nowhere.
const std::string table = heading() + row("orphan", " 40") + source("mixed") + row("high", " 25") +
                          row("low", "  3") + row("higher", " 31") + source("quiet") +
                          row("calm", "  7") + source("empty") + source("zero") +
                          row("nothing", "  0") +
                          "  global/file     9    0       6   10     10      0      4      14\r\n";

RunFindings scanned(RunFindings::Keep keep, Integer threshold) {
  MemoryStream bytes(table);
  LineSource lines(bytes, table_block, "T.TBL");
  LineBuffer line_buffer = blank_line;
  WideComplexityProfile profile;
  RunFindings findings(keep);
  filter_table(lines, line_buffer, threshold, profile, findings);
  return findings;
}

TEST(RunFindings, FilesCountTheRowsBeneathThem) {
  const RunFindings findings = scanned(RunFindings::Keep::rows_and_files, 20);
  const std::vector<SourceFileRecord> expected = {
      {.line = 3, .file = "mixed", .ext = "c", .routines = 3, .at_or_above = 2, .highest = 31},
      {.line = 7, .file = "quiet", .ext = "c", .routines = 1, .at_or_above = 0, .highest = 7},
      {.line = 9, .file = "empty", .ext = "c", .routines = 0, .at_or_above = 0},
      {.line = 10, .file = "zero", .ext = "c", .routines = 0, .at_or_above = 0},
  };
  ASSERT_EQ(findings.files().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].file);
    const SourceFileRecord& got = findings.files()[i];
    EXPECT_EQ(got.line, expected[i].line);
    EXPECT_EQ(got.file, expected[i].file);
    EXPECT_EQ(got.ext, expected[i].ext);
    EXPECT_EQ(got.routines, expected[i].routines);
    EXPECT_EQ(got.at_or_above, expected[i].at_or_above);
    EXPECT_EQ(got.highest, expected[i].highest);
  }
  EXPECT_EQ(findings.at_or_above(), 3u) << "the row before any file counts too";
  ASSERT_EQ(findings.rows().size(), 3u);
  EXPECT_EQ(findings.rows()[0].file, std::nullopt);
  EXPECT_EQ(findings.rows()[2].routine, "higher");

  // At threshold 0 the row of complexity 0 is reported under its file, though never counted.
  const RunFindings at_zero = scanned(RunFindings::Keep::rows_and_files, 0);
  const SourceFileRecord& zero = at_zero.files().back();
  EXPECT_EQ(zero.routines, 0u);
  EXPECT_EQ(zero.at_or_above, 1u);
  EXPECT_EQ(zero.highest, 0);
}

TEST(RunFindings, KeepsOnlyWhatItIsAskedFor) {
  const RunFindings count = scanned(RunFindings::Keep::count, 20);
  EXPECT_EQ(count.at_or_above(), 3u);
  EXPECT_TRUE(count.rows().empty());
  EXPECT_TRUE(count.files().empty());
  const RunFindings rows = scanned(RunFindings::Keep::rows, 20);
  EXPECT_EQ(rows.rows().size(), 3u);
  EXPECT_EQ(rows.rows()[1].file, "mixed");
  EXPECT_TRUE(rows.files().empty());
}

}  // namespace
}  // namespace vorndal
