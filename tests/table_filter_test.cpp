// The table scan and the complexity profile: which lines reach the report, how routine rows are
// cut, and how every routine is counted.

#include "filter/table_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/profile.h"
#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {
namespace {

// A routine row of the VORNDAL table with complexity field `cmp` (three characters).
std::string row(const std::string& name, const std::string& cmp) {
  std::string line = "  " + name;
  line.resize(16, ' ');
  return line + cmp + "   18      41   58     62      9     11      82 11  13";
}
std::string padded(std::string line) {
  line.resize(75, ' ');
  return line;
}
std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const std::string& line : each) text += line + "\r\n";
  return text;
}

const std::string file_line =
    "parser               c        4   118    164     21     37     222   9  17";

struct Scan {
  std::string body;
  ComplexityProfile profile;
};

Scan scan(const std::string& table, Integer threshold) {
  MemoryStream stream(table);
  LineSource source(stream, table_block);
  StringSink sink;
  Scan result;
  {
    Output out(sink, 4096);
    LineBuffer line_buffer = blank_line;
    filter_table(source, out, line_buffer, threshold, result.profile);
  }
  result.body = sink.text;
  return result;
}

const std::string long_source = std::string(100, 'S') + "Xtail" + std::string(25, 't');

const struct {
  const char* what;
  std::string table;
  Integer threshold;
  std::string body;
  int counted;
} scan_cases[] = {
    {.what = "kinds of line, in order",
     .table = lines({"FILE NAME            EXT   PDIR", "FILE NAMES", "\ttabbed title", "-----",
                     file_line, "  global/file     0   15", "  SUBPROGRAM    CMP  CMP", " x",
                     "   indented    12", "", row("kept", " 14"), "  TOTALS"}),
     .threshold = 10,
     .body = lines({"\ttabbed title", "-----", file_line, padded(row("kept", " 14"))}),
     .counted = 1},
    {.what = "a file-level row with a complexity is neither written nor counted",
     .table = lines({file_line, row("global/file", "  7"), "  TOTALS"}),
     .threshold = 0,
     .body = lines({file_line}),
     .counted = 0},
    {.what = "a row that only begins like the stop line is a routine row",
     .table = lines({row("TOTALITY", " 12"), row("after", "  3"), "  TOTALS", file_line}),
     .threshold = 0,
     .body = lines({padded(row("TOTALITY", " 12")), padded(row("after", "  3"))}),
     .counted = 2},
    {.what = "short row blank-filled, long row cut, source line as read",
     .table = lines(
         {"  short          12", row("long", " 12") + "  extra columns", file_line + "  more"}),
     .threshold = 0,
     .body = lines({padded("  short          12"),
                    (row("long", " 12") + "  extra columns").substr(0, 75), file_line + "  more"}),
     .counted = 2},
    {.what = "a line of 130 characters arrives in two pieces",
     .table = lines({long_source, row("r", "  5")}),
     .threshold = 0,
     .body = lines({long_source.substr(0, 100), long_source.substr(100), padded(row("r", "  5"))}),
     .counted = 1},
    {.what = "a line of 100 characters is followed by an empty piece",
     .table = lines({std::string(100, 'S'), row("r", "  5")}),
     .threshold = 0,
     .body = lines({std::string(100, 'S'), padded(row("r", "  5"))}),
     .counted = 1},
    {.what = "threshold 0: zero written, negative not, neither counted",
     .table = lines({row("neg", " -5"), row("zero", "  0"), row("three", "  3")}),
     .threshold = 0,
     .body = lines({padded(row("zero", "  0")), padded(row("three", "  3"))}),
     .counted = 1},
    {.what = "at the threshold is written",
     .table = lines({row("nine", "  9"), row("ten", " 10")}),
     .threshold = 10,
     .body = lines({padded(row("ten", " 10"))}),
     .counted = 2},
    {.what = "exponent in the field",
     .table = lines({row("big", "2E2")}),
     .threshold = 150,
     .body = lines({padded(row("big", "2E2"))}),
     .counted = 1},
    {.what = "stop line first",
     .table = lines({"  TOTALS", file_line, row("r", " 50")}),
     .threshold = 0,
     .body = "",
     .counted = 0},
    {.what = "empty table", .table = "", .threshold = 0, .body = "", .counted = 0},
    {.what = "no stop line",
     .table = file_line + "\r\n" + row("last", " 30"),
     .threshold = 20,
     .body = lines({file_line, padded(row("last", " 30"))}),
     .counted = 1},
    {.what = "no stop line, one empty line after",
     .table = lines({file_line, row("last", " 30"), ""}),
     .threshold = 20,
     .body = lines({file_line, padded(row("last", " 30"))}),
     .counted = 1},
    {.what = "no stop line, two empty lines after",
     .table = lines({file_line, row("last", " 30"), "", ""}),
     .threshold = 20,
     .body = lines({file_line, padded(row("last", " 30"))}),
     .counted = 1},
    {.what = "no stop line, source line last",
     .table = lines({row("r", " 30"), file_line}),
     .threshold = 20,
     .body = lines({padded(row("r", " 30")), file_line}),
     .counted = 1},
};

TEST(FilterTable, WritesAndCountsByLineKind) {
  for (const auto& c : scan_cases) {
    SCOPED_TRACE(c.what);
    const Scan result = scan(c.table, c.threshold);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.profile.module_count, c.counted);
  }
}

// After the stop line nothing more is taken from the table: a stream that fails past it is never
// read.
class FailsAfter final : public ByteStream {
 public:
  explicit FailsAfter(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* to, std::size_t n) override {
    if (bytes_.empty()) throw ReadError("read past the stop line", 0);
    n = std::min(n, bytes_.size());
    bytes_.copy(to, n);
    bytes_.erase(0, n);
    return n;
  }

 private:
  std::string bytes_;
};

TEST(FilterTable, NothingIsReadAfterTheStopLine) {
  FailsAfter stream(lines({file_line, "  TOTALS"}));
  LineSource source(stream, table_block);
  StringSink sink;
  Output out(sink, 0);
  LineBuffer line_buffer = blank_line;
  ComplexityProfile profile;
  EXPECT_NO_THROW(filter_table(source, out, line_buffer, 0, profile));
  EXPECT_EQ(sink.text, lines({file_line}));
}

TEST(FilterTable, BadComplexityEndsTheScanKeepingWhatWasWritten) {
  for (const std::string cmp : {"x 5", " a5", "1#5", "#15", "_15", "E15", "--5", "1E5", "1:1"}) {
    SCOPED_TRACE(cmp);
    const std::string table = lines({file_line, row("r", cmp), "later file line"});
    MemoryStream stream(table);
    LineSource source(stream, table_block);
    StringSink sink;
    LineBuffer line_buffer = blank_line;
    ComplexityProfile profile;
    {
      Output out(sink, 4096);
      EXPECT_THROW(filter_table(source, out, line_buffer, 0, profile), BadNumber);
    }
    EXPECT_EQ(sink.text, lines({file_line}));
  }
}

TEST(FilterTable, CountsUpTo32767Routines) {
  std::string table;
  for (int i = 0; i < 32767; ++i) table += row("r", "  1") + "\r\n";
  EXPECT_EQ(scan(table, 100).profile.module_count, 32767);
  EXPECT_THROW(scan(table + row("one_more", "  1") + "\r\n", 100), CounterOverflow);
}

TEST(Profile, RangeOfEachComplexity) {
  const struct {
    Integer complexity;
    int range;
  } cases[] = {
      {.complexity = -32768, .range = 0}, {.complexity = -5, .range = 0},
      {.complexity = 0, .range = 0},      {.complexity = 1, .range = 1},
      {.complexity = 5, .range = 1},      {.complexity = 6, .range = 2},
      {.complexity = 10, .range = 2},     {.complexity = 11, .range = 3},
      {.complexity = 46, .range = 10},    {.complexity = 50, .range = 10},
      {.complexity = 51, .range = 11},    {.complexity = 100, .range = 11},
      {.complexity = 101, .range = 12},   {.complexity = 999, .range = 12},
      {.complexity = 32767, .range = 12},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_range(c.complexity), c.range) << c.complexity;
}

TEST(Profile, OverflowLeavesTheCountsAsTheyWere) {
  ComplexityProfile profile;
  profile.module_count = 32767;
  profile.counters[0] = 32767;
  EXPECT_THROW(count_routine(profile, 3), CounterOverflow);
  EXPECT_EQ(profile.module_count, 32767);
  EXPECT_EQ(profile.counters[0], 32767);
  EXPECT_NO_THROW(count_routine(profile, 0)) << "not counted, so no overflow";
  EXPECT_EQ(profile.module_count, 32767);
  EXPECT_EQ(profile.counters[0], 32767);
}

TEST(Profile, SectionLayout) {
  ComplexityProfile profile;
  profile.module_count = 10001;
  profile.counters[0] = 10000;
  profile.counters[11] = 1;
  StringSink sink;
  {
    Output out(sink, 0);
    write_profile(out, profile);
  }
  EXPECT_EQ(sink.text,
            lines({"Complexity Profile:      10001 Modules", "", "Complexity Range       Count ",
                   "   1 ... 5             10000", "   6 ... 10               0",
                   "  11 ... 15               0", "  16 ... 20               0",
                   "  21 ... 25               0", "  26 ... 30               0",
                   "  31 ... 35               0", "  36 ... 40               0",
                   "  41 ... 45               0", "  46 ... 50               0",
                   "  51 ... 100              0", " 101 .......              1"}));
}

}  // namespace
}  // namespace vorndal
