// The table scan and the complexity profile: which lines reach the report, how routine rows are
// cut, and how every routine is counted.

#include "filter/table_filter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "filter/profile.h"
#include "report/text_report.h"
#include "support/fixtures.h"
#include "support/memory_stream.h"
#include "support/scan_record.h"
#include "text/failure.h"
#include "text/line_source.h"
#include "text/output.h"
#include "text/plain_lines.h"

namespace vorndal {
namespace {

// A routine row of the VORNDAL table with complexity field `cmp` (three characters).
std::string row(const std::string& name, const std::string& cmp) {
  // Two blanks and the name fill 16 characters, a longer name being cut, so `cmp` lands in
  // positions 17..19 where the scan looks for it. No line end is added: the tests choose their
  // own.
  std::string line = "  " + name;
  line.resize(16, ' ');
  return line + cmp + "   18      41   58     62      9     11      82 11  13";
}
// The width at which the report writes a routine row: a shorter row is filled with blanks and a
// longer one is cut. Source-file lines are written as read, so the expected bodies leave them
// unpadded.
std::string padded(std::string line) {
  line.resize(75, ' ');
  return line;
}
// An empty string in the list becomes an empty line, and an empty list gives no text at all.
std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const std::string& line : each) text += line + "\r\n";
  return text;
}

// Stands above the case tables because they copy it while they are built at start-up, and objects
// in one source file are built in the order they are defined.
const std::string file_line =
    "parser               c        4   118    164     21     37     222   9  17";

// What the text report writes around the body of a scan of threshold `threshold`: before it, and
// after it once the scan has ended with `profile`.
std::string head_of(Integer threshold) {
  // The expected text comes from the report's own writers, so a change of the report's wording
  // does not touch the cases below. The inner block ends the writer's life before the sink is
  // read.
  StringSink sink;
  {
    Output out(sink, 0);
    write_preamble(out, SourceLanguage::c, threshold);
    write_table_heading(out, SourceLanguage::c, recorded_table_name);
  }
  return sink.text;
}
std::string tail_of(const ComplexityProfile& profile) {
  StringSink sink;
  {
    // Written from the profile the scan gave, so this tail does not check the counts; the tests
    // compare those on their own.
    Output out(sink, 0);
    write_closing_note(out);
    write_profile(out, profile);
  }
  return sink.text;
}

// The result of a scan reduced to what the cases state. After a failure `body` is everything
// written after the heading up to that point.
struct Scan {
  std::string body;  // the report between its heading and its closing note
  ComplexityProfile profile;
  std::string failure;
};

Scan scan(const std::string& table, Integer threshold) {
  const ScanRecord record = record_scan(table, threshold, {});
  const std::string head = head_of(threshold);
  // A scan that fails never gets to the closing note, so nothing is expected at the end and the
  // body runs to the end of the report.
  const std::string tail = record.failure.empty() ? tail_of(record.profile) : "";
  const std::string& report = record.report;
  // The size is checked as well because head and tail could both match while overlapping in a
  // short report; the length worked out below would then wrap round to a huge unsigned number.
  if (!report.starts_with(head) || !report.ends_with(tail) ||
      report.size() < head.size() + tail.size()) {
    // Marks the test as failed without ending it; the caller goes on with an empty result.
    ADD_FAILURE() << "no head or no tail in\n" << report;
    return {};
  }
  return {.body = report.substr(head.size(), report.size() - head.size() - tail.size()),
          .profile = record.profile,
          .failure = record.failure};
}

// 130 characters with the cut in a telling place: the first piece is the 100 `S`, the second
// starts at `X`. As that piece begins in position 1, it is taken for a source-file line of its
// own.
const std::string long_source = std::string(100, 'S') + "Xtail" + std::string(25, 't');

// `counted` is the expected `module_count`, which differs from the number of rows written. With
// threshold 10, complexities 9 and 10 give one written row but a count of 2. With threshold 0, a
// complexity of 0 is written but not counted, and -5 is neither. A routine name starts exactly in
// position 3, so ` x` and `   indented    12` are dropped. `2E2` is 200 and so passes the
// threshold of 150. The cases without a stop line check that the last row is kept, with or without
// a line end after it.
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
    {.what = "source files whose names only begin like the column heading",
     .table = lines({"FILEIO               c        4   118", "FILE  NAME           c",
                     "FILE_NAME            c", row("kept", " 14")}),
     .threshold = 10,
     .body = lines({"FILEIO               c        4   118", "FILE  NAME           c",
                    "FILE_NAME            c", padded(row("kept", " 14"))}),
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
    {.what = "a field -12, read by the quick form, is negative: neither written nor counted",
     .table = lines({row("neg", "-12"), row("pos", " 12")}),
     .threshold = 0,
     .body = lines({padded(row("pos", " 12"))}),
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

// No case here may fail: a dropped line whose position 17 holds no number, such as the
// `SUBPROGRAM` heading with `CMP` there, must be passed over before its field is read as a
// complexity.
TEST(FilterTable, WritesAndCountsByLineKind) {
  for (const auto& c : scan_cases) {
    SCOPED_TRACE(c.what);
    const Scan result = scan(c.table, c.threshold);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.profile.module_count, c.counted);
    EXPECT_EQ(result.failure, "");
  }
}

// The events of a scan, with the line each concerns: a page break ends a line, a line end right
// after one adds none, and the pieces of a long line share its number.
TEST(FilterTable, TellsEachFindWithItsLineNumber) {
  using Kind = ScanRecord::Seen::Kind;
  // Line by line: the heading is 1, the source line ended by a form feed is 2 and `above` is 3.
  // The form feed after its CR LF adds nothing, so the 105 characters that follow are 4, in two
  // pieces. `below`, `zero` and `neg` are 5, 6 and 7, and the stop line is 8.
  const std::string table = "FILE NAME\r\n" + file_line + "\f" + row("above", " 12") + "\r\n\f" +
                            std::string(100, 'S') + "Xtail\r\n" + row("below", "  3") + "\r\n" +
                            row("zero", "  0") + "\r\n" + row("neg", " -4") + "\r\n  TOTALS\r\n";
  // With threshold 5, `above` is told twice, first as at or above and then as counted, while
  // `below` is only counted. `zero` and `neg` leave no event, so the numbers jump from 5 to 8. The
  // texts are the lines as read, without the padding of the report.
  const std::vector<ScanRecord::Seen> expected = {
      {.kind = Kind::heading, .line_number = 1, .text = "", .complexity = 0},
      {.kind = Kind::source_file, .line_number = 2, .text = file_line, .complexity = 0},
      {.kind = Kind::at_or_above, .line_number = 3, .text = row("above", " 12"), .complexity = 12},
      {.kind = Kind::counted, .line_number = 3, .text = row("above", " 12"), .complexity = 12},
      {.kind = Kind::source_file, .line_number = 4, .text = std::string(100, 'S'), .complexity = 0},
      {.kind = Kind::source_file, .line_number = 4, .text = "Xtail", .complexity = 0},
      {.kind = Kind::counted, .line_number = 5, .text = row("below", "  3"), .complexity = 3},
      {.kind = Kind::stop, .line_number = 8, .text = "", .complexity = 0},
  };
  // Both ways of reading must tell the same events, in the same order and with the same numbers.
  for (const LineReading reading : {LineReading::in_place, LineReading::exact}) {
    const ScanRecord record = record_scan(table, 5, {.reading = reading});
    EXPECT_EQ(record.seen, expected);
    EXPECT_EQ(record.line_number, 8u) << "the stop line's";
  }
}

// After the stop line nothing more is taken from the table: a stream that fails past it is never
// read.
class FailsAfter final : public ByteStream {
 public:
  // Takes its own copy, so a test can pass a temporary string.
  explicit FailsAfter(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(char* to, std::size_t n) override {
    // Where another stream would return 0 for its end, this one throws, so even a harmless attempt
    // to read on shows up as a failure.
    if (bytes_.empty()) throw ReadError("read past the stop line", 0);
    n = std::min(n, bytes_.size());
    // The bytes are copied out before they are erased; what does not fit in `n` stays for the next
    // read.
    bytes_.copy(to, n);
    bytes_.erase(0, n);
    return n;
  }

 private:
  std::string bytes_;
};

TEST(FilterTable, NothingIsReadAfterTheStopLine) {
  // Both lines are there before the stream runs dry, so the scan has all it needs; one more read
  // would throw.
  FailsAfter stream(lines({file_line, "  TOTALS"}));
  LineSource source(stream, table_block);
  StringSink sink;
  // A writer with capacity 0 holds nothing back, which lets the test read the sink while the
  // writer is still alive.
  Output out(sink, 0);
  TextReport report(out, SourceLanguage::c, 0, recorded_table_name);
  LineBuffer line_buffer = blank_line;
  ComplexityProfile profile;
  EXPECT_NO_THROW(filter_table(source, line_buffer, 0, profile, report));
  // The closing note and the profile must follow the body, so the stop line ends the scan in the
  // normal way and not as a failure.
  EXPECT_EQ(sink.text, head_of(0) + lines({file_line}) + tail_of(profile));
}

// Past the stop line, the line source finds where text starts only when asked, whichever way the
// scan read the stop line (in place or exactly, in any block size): the rest of a stop line cut
// after 100 characters is the stop line's; blanks, empty lines, page breaks, CR and Ctrl-Z are no
// text; a page break right after a line end adds no line.
TEST(FilterTable, TextAfterTheStopLineIsFoundOnItsLine) {
  // 158 characters, so the first piece ends after 100 and 58 `x` are left. They begin without a
  // blank and would pass for text on a new line if they were not tied to the stop line.
  const std::string long_stop = "  TOTALS" + std::string(150, 'x');
  const struct {
    const char* what;
    std::string table;
    std::optional<std::uint64_t> line;
  } cases[] = {
      {.what = "nothing after", .table = lines({file_line, "  TOTALS"}), .line = std::nullopt},
      {.what = "nothing after, no line end",
       .table = file_line + "\r\n  TOTALS",
       .line = std::nullopt},
      {.what = "the next line", .table = lines({file_line, "  TOTALS", "FILE NAME"}), .line = 3},
      {.what = "blanks and dropped bytes",
       .table = lines({"  TOTALS", " \t ", "", "\x1a\r"}) + "\f\x1a",
       .line = std::nullopt},
      {.what = "after blanks", .table = lines({"  TOTALS", " \t", "", "  x"}), .line = 4},
      {.what = "the rest of a long stop line is no text after it",
       .table = lines({long_stop, " "}),
       .line = std::nullopt},
      {.what = "after a long stop line", .table = lines({long_stop, "y"}), .line = 2},
      {.what = "a page break after a line end", .table = "  TOTALS\r\n\fz", .line = 2},
      {.what = "two page breaks", .table = "  TOTALS\r\n\f\fz", .line = 3},
      {.what = "a page break ends the stop line", .table = "  TOTALS\fz", .line = 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const LineReading reading : {LineReading::in_place, LineReading::exact}) {
      // The stop line's mark is 8 characters long, so blocks of 1 and 7 bytes cut it in two, while
      // `table_block` can take these small tables whole.
      for (const std::size_t block : {std::size_t{1}, std::size_t{7}, table_block}) {
        SCOPED_TRACE(testing::Message() << "block " << block);
        // Each combination needs a fresh stream and source, since a scan uses up the bytes it
        // reads.
        MemoryStream stream(c.table);
        LineSource source(stream, block);
        StringSink sink;
        Output out(sink, 0);
        TextReport report(out, SourceLanguage::c, 0, recorded_table_name);
        LineBuffer line_buffer = blank_line;
        ComplexityProfile profile;
        filter_table(source, line_buffer, 0, profile, report, reading);
        // Asked straight after the scan, while the source still stands at the stop line; this call
        // does the reading past it.
        EXPECT_EQ(source.line_of_text_after(), c.line);
      }
    }
  }
}

// The failure names the table and the line, after a page break and a long line in pieces.
TEST(FilterTable, BadComplexityEndsTheScanKeepingWhatWasWritten) {
  // Each field is three characters wide, so it fills positions 17..19 exactly. An exponent as such
  // is allowed, since `2E2` passes above as 200, but `1E5` would be 100000 and is refused.
  for (const std::string cmp : {"x 5", " a5", "1#5", "#15", "_15", "E15", "--5", "1E5", "1:1"}) {
    SCOPED_TRACE(cmp);
    const std::string table =
        lines({file_line + "\f" + std::string(120, 'S'), row("r", cmp), "later file line"});
    const Scan result = scan(table, 0);
    EXPECT_EQ(result.failure, "BadNumber " + cmp + " at T.TBL:3");
    // The three source-file pieces before the bad row stay in the report; the row itself and the
    // line after it do not appear.
    EXPECT_EQ(result.body, lines({file_line, std::string(100, 'S'), std::string(20, 'S')}));
  }
}

TEST(FilterTable, CountsUpTo32767Routines) {
  std::string table;
  for (int i = 0; i < 32767; ++i) table += row("r", "  1") + "\r\n";
  // Threshold 100 keeps these rows of complexity 1 out of the report, but they are counted all the
  // same. The count may reach 32767 itself; only the next routine is too many.
  EXPECT_EQ(scan(table, 100).profile.module_count, 32767);
  // The source line is 32768 and the extra routine 32769, the line the failure must name. The
  // source line also shows that text written before the overflow is kept.
  const Scan one_more = scan(table + file_line + "\r\n" + row("one_more", "  1") + "\r\n", 100);
  EXPECT_EQ(one_more.failure, "a routine count passes 32767 at T.TBL:32769");
  EXPECT_EQ(one_more.body, lines({file_line}));
}

TEST(Profile, RangeOfEachComplexity) {
  // Tries both edges of several ranges. Up to 50 each range is five wide: 6 and 10 give 2, 46 and
  // 50 give 10. From 51 to 100 the range is 11, and above that 12. Range 0 takes zero and
  // everything negative, which are not counted.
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
  // Both counts stand at their limit. Complexity 3 belongs to range 1, whose count is
  // `counters[0]`, so counting it would push both past 32767.
  profile.module_count = 32767;
  profile.counters[0] = 32767;
  const Place table{.role = "table", .file = "T.TBL"};
  try {
    // The place passed in has no line of its own; the 12 given beside it must turn up in the
    // failure's place.
    count_routine(profile, 3, table, 12);
    // Reached only if the call above does not throw.
    ADD_FAILURE() << "no overflow";
  } catch (const CounterOverflow& overflow) {
    EXPECT_EQ(overflow.place().role, "table");
    EXPECT_EQ(overflow.place().file, "T.TBL");
    EXPECT_EQ(overflow.place().line, 12u);
  }
  // Neither count may have moved: raising one before the other is checked would leave the total
  // and the ranges at odds.
  EXPECT_EQ(profile.module_count, 32767);
  EXPECT_EQ(profile.counters[0], 32767);
  // Complexity 0 is turned away before the limits matter, so full counters do no harm and the call
  // returns false.
  EXPECT_FALSE(count_routine(profile, 0, table, 13)) << "not counted, so no overflow";
  EXPECT_EQ(profile.module_count, 32767);
  EXPECT_EQ(profile.counters[0], 32767);
}

// A count wider than its field widens its row, in either width of counter.
TEST(Profile, SectionLayout) {
  // The rows between the first and the last range, all with count 0, are the same for both
  // profiles below.
  const std::vector<std::string> middle = {
      "   6 ... 10               0", "  11 ... 15               0", "  16 ... 20               0",
      "  21 ... 25               0", "  26 ... 30               0", "  31 ... 35               0",
      "  36 ... 40               0", "  41 ... 45               0", "  46 ... 50               0",
      "  51 ... 100              0"};
  // Puts the expected section together from the three counts that vary. They are passed with their
  // leading blanks, so that the field widths are checked too: `   1` fills a field of four.
  const auto section = [&](const std::string& count, const std::string& first,
                           const std::string& last) {
    std::vector<std::string> each = {"Complexity Profile:   " + count + " Modules", "",
                                     "Complexity Range       Count ",
                                     "   1 ... 5             " + first};
    each.insert(each.end(), middle.begin(), middle.end());
    each.push_back(" 101 .......           " + last);
    return lines(each);
  };
  ComplexityProfile profile;
  // The total is the sum of the ranges, 10000 + 1. Five digits are one more than the range field
  // holds, so the first range's row grows by one character, while the total still fits its field
  // of eight.
  profile.module_count = 10001;
  profile.counters[0] = 10000;
  profile.counters[11] = 1;
  WideComplexityProfile wide;
  // Far beyond the limit of 32767 that the other profile keeps; its ten digits are wider than the
  // total's field of eight.
  wide.module_count = 4'000'000'001;
  wide.counters[0] = 4'000'000'000;
  wide.counters[11] = 1;
  // Each writer has its own sink, and both writers end with the block before the texts are
  // compared.
  StringSink sink, wide_sink;
  {
    Output out(sink, 0);
    write_profile(out, profile);
    Output wide_out(wide_sink, 0);
    write_profile(wide_out, wide);
  }
  EXPECT_EQ(sink.text, section("   10001", "10000", "   1"));
  EXPECT_EQ(wide_sink.text, section("4000000001", "4000000000", "   1"));
}

// Taking plain lines in place must give exactly what reading every line exactly gives. The tables
// put line ends, CR LF pairs, control codes and long lines at every offset of a chunk and across
// block ends; each is read with blocks from 1 byte to the largest, and with a writer that has no
// room, little room and plenty.
// Lines of every length from 0 to 130, each ended by `line_end`: routine rows, source lines and
// empty lines in turn, so that every kind of line ends at every offset of a chunk.
std::string every_length(const std::string& line_end) {
  std::string table;
  for (std::size_t length = 0; length <= 130; ++length) {
    // Remainder 0 starts from a routine row, 1 from a source line and 2 from nothing.
    std::string line = length % 3 == 0 ? row("r", " 25") : length % 3 == 1 ? file_line : "";
    // Cuts a longer line and fills a shorter one with `x`. Length 18 ends inside the complexity
    // field, after the 2 of ` 25`, length 30 keeps the whole field, and length 120 has a long tail
    // of `x`. Lines above 100 characters arrive in two pieces.
    line.resize(length, 'x');
    table += line + line_end;
  }
  return table;
}

// The cases hold no expected results, because reading exactly supplies them. That allows tables
// with failures and odd bytes, whose outcome need not be written out. In the case with control
// codes the length 8 is given so that the zero byte stays in the string and does not end it.
const struct {
  const char* what;
  std::string table;
  Integer threshold = 10;
} reading_cases[] = {
    {.what = "the worked example", .table = fixture("EXAMPLE.TBL")},
    {.what = "every length, CR LF", .table = every_length("\r\n")},
    {.what = "every length, LF", .table = every_length("\n")},
    {.what = "every length, then no stop line", .table = every_length("\r\n") + row("last", " 30")},
    {.what = "control codes inside lines",
     .table = lines({row("cr", " 12") + "\rX", file_line + "\x1a" + "z", "\t" + file_line,
                     row("tab\t", " 15"), std::string("nul\0byte", 8), "high \xff\x80 bytes",
                     row("r", " 40")})},
    {.what = "page breaks",
     .table = "\f" + file_line + "\f" + row("a", " 20") + "\r\n\f\f" + row("b", " 30") +
              "\r\n\r\f" + file_line + "\r\n"},
    {.what = "lone CRs and CR before CR LF",
     .table =
         file_line + "\r\r\n" + row("a", " 20") + "\r" + "\r\n\r\r\n" + row("b", " 22") + "\r\n"},
    {.what = "lines of 99, 100 and 101 characters",
     .table = lines({std::string(99, 'a'), std::string(100, 'b'), std::string(101, 'c'),
                     row("r", " 11") + std::string(99 - 71, 'd'), std::string(100, ' '),
                     row("r", " 12")})},
    {.what = "empty lines at the end, 1 to 4",
     .table = lines({file_line, row("r", " 30"), "", "", "", ""})},
    {.what = "Ctrl-Z at the end", .table = lines({file_line, row("r", " 30")}) + "\x1a\x1a"},
    {.what = "FF at the end", .table = lines({file_line, row("r", " 30")}) + "\f"},
    {.what = "bytes that make no line after the last character",
     .table = lines({file_line, row("r", " 30")}) + "\f\x1a\r\r\n\x1a\r"},
    {.what = "the stop line, then more", .table = lines({file_line, "  TOTALS", row("r", " 30")})},
    {.what = "near stop lines",
     .table = lines({"  TOTAL", "  TOTALITY      7", " TOTALS", "  TOTALS"})},
    {.what = "complexity fields",
     .table = lines({row("a", "+12"), row("b", "-12"), row("c", " -5"), row("d", " +5"),
                     row("e", "\t 5"), row("f", " \t5"), row("g", "1 5"), row("h", "2E2"),
                     row("i", "007"), row("j", "1_5"), "  short          9", "  global/file    7"}),
     .threshold = 0},
    {.what = "a bad complexity field", .table = lines({file_line, row("r", "1#5"), file_line})},
};

TEST(FilterTable, InPlaceReadingGivesWhatExactReadingGives) {
  for (const auto& c : reading_cases) {
    SCOPED_TRACE(c.what);
    // The reference, made once per table with the default block and writer; every other setup must
    // give an equal record, down to the failure's text and place.
    const ScanRecord exact = record_scan(c.table, c.threshold, {.reading = LineReading::exact});
    // The table of every length with CR LF has 8777 bytes, so 4096 splits it into three blocks and
    // 65536 takes it whole. Blocks below 100 bytes cut each full piece of a long line, and a block
    // of 1 separates CR from LF every time.
    for (const std::size_t block : {1, 2, 3, 7, 63, 64, 65, 127, 4096, 65536, 262144}) {
      for (const std::size_t capacity : {0, 100, 4096}) {
        SCOPED_TRACE(testing::Message() << "block " << block << ", writer " << capacity);
        // `reading` is left at its default, in place, which makes this the other side of the
        // comparison.
        EXPECT_EQ(record_scan(c.table, c.threshold, {.block = block, .capacity = capacity}), exact);
      }
    }
    // Here the stream and not the block decides the cuts: reads bring 1, 70, 3 and 200 bytes in
    // turn, so the source must cope with getting less than it asked for.
    const ScanRecord cut = record_scan(c.table, c.threshold, {.pieces = {1, 70, 3, 200}});
    EXPECT_EQ(cut, exact);
  }
}

// The ways of marking control codes agree byte for byte; the build without the vector code has
// only the plain one.
TEST(MarkControls, EveryMethodMarksTheSameBytes) {
  struct alignas(64) Chunks {
    char bytes[4 * chunk_size];
  } chunks;
  for (std::size_t i = 0; i < sizeof chunks.bytes; ++i) {
    // 37 is odd and so shares no factor with 256, which means that 256 bytes in a row hold every
    // value once, in a mixed order.
    chunks.bytes[i] = static_cast<char>(i * 37 % 256);
  }
  // One 64-bit word per chunk, where bit k stands for the chunk's byte k.
  std::uint64_t plain[4], other[4];
  mark_controls(MarkMethod::plain, chunks.bytes, 4, plain);
  for (std::size_t i = 0; i < sizeof chunks.bytes; ++i) {
    // Plain `char` may be signed, and a byte such as 0x80 would then compare as negative and miss
    // the upper test.
    const auto byte = static_cast<unsigned char>(chunks.bytes[i]);
    // Marked are 0 to 26 and 128 to 255. Bytes 27 to 31 and 127 are left unmarked. The plain
    // method is checked against this rule first and then serves as the measure for the others.
    const bool control = byte <= 26 || byte > 127;
    EXPECT_EQ((plain[i / chunk_size] >> i % chunk_size & 1) != 0, control) << i;
  }
  for (const MarkMethod method : {MarkMethod::sse2, MarkMethod::avx2}) {
    // Relies on the methods being listed in rising order: the first one above the best this
    // machine offers ends the loop, so no unsupported instruction is run.
    if (method > best_mark_method()) break;
    mark_controls(method, chunks.bytes, 4, other);
    EXPECT_TRUE(std::equal(plain, plain + 4, other)) << static_cast<int>(method);
  }
}

}  // namespace
}  // namespace vorndal
