// The line reader: how bytes become lines, and what end_of_input answers after each read.

#include "text/line_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "support/memory_stream.h"
#include "text/byte_stream.h"
#include "text/failure.h"
#include "text/file_descriptor.h"

namespace vorndal {
namespace {

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}

// A read as the table scan makes it: the line delivered, then end_of_input.
struct Read {
  std::string text;
  bool end_after;
};

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<Read> scan;          // read_line then end_of_input, until it says true
  std::vector<std::string> lines;  // read_line alone, until ReadPastEnd
};

const std::string a100 = repeat('a', 100);

const ReadCase read_cases[] = {
    {.what = "two lines in CR LF",
     .bytes = "AB\r\nCD\r\n",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "no last line end",
     .bytes = "AB\r\nCD",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "Ctrl-Z after the end",
     .bytes = "AB\r\nCD\r\n\x1a",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "Ctrl-Z, no line end",
     .bytes = "AB\r\nCD\x1a\x1a",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "LF alone",
     .bytes = "AB\nCD\n",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "one empty line after",
     .bytes = "AB\r\nCD\r\n\r\n",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD", ""}},
    {.what = "two empty lines after",
     .bytes = "AB\r\nCD\r\n\r\n\r\n",
     .scan = {{.text = "AB", .end_after = false},
              {.text = "CD", .end_after = false},
              {.text = "", .end_after = true}},
     .lines = {"AB", "CD", "", ""}},
    {.what = "no bytes", .bytes = "", .scan = {{.text = "", .end_after = true}}, .lines = {""}},
    {.what = "only dropped bytes",
     .bytes = "\r\x1a\r",
     .scan = {{.text = "", .end_after = true}},
     .lines = {""}},
    {.what = "CR inside a line is dropped",
     .bytes = "AB\rCD\r\n",
     .scan = {{.text = "ABCD", .end_after = true}},
     .lines = {"ABCD"}},
    {.what = "Ctrl-Z inside a line is dropped",
     .bytes = "A\x1a"
              "B\r\nC",
     .scan = {{.text = "AB", .end_after = false}, {.text = "C", .end_after = true}},
     .lines = {"AB", "C"}},
    {.what = "tab and other bytes are kept",
     .bytes = std::string("AB\tC\0\xff\x7f\r\n", 9),
     .scan = {{.text = std::string("AB\tC\0\xff\x7f", 7), .end_after = true}},
     .lines = {std::string("AB\tC\0\xff\x7f", 7)}},
    {.what = "100 characters, then more",
     .bytes = a100 + "\r\nX\r\n",
     .scan = {{.text = a100, .end_after = false},
              {.text = "", .end_after = false},
              {.text = "X", .end_after = true}},
     .lines = {a100, "", "X"}},
    {.what = "100 characters at the end",
     .bytes = a100 + "\r\n",
     .scan = {{.text = a100, .end_after = true}},
     .lines = {a100, ""}},
    {.what = "130 characters",
     .bytes = a100 + repeat('b', 30),
     .scan = {{.text = a100, .end_after = false}, {.text = repeat('b', 30), .end_after = true}},
     .lines = {a100, repeat('b', 30)}},
    {.what = "200 characters",
     .bytes = a100 + a100 + "\n",
     .scan = {{.text = a100, .end_after = false}, {.text = a100, .end_after = true}},
     .lines = {a100, a100, ""}},
    {.what = "FF inside a line ends it",
     .bytes = "AB\fCD",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "FF after LF adds no line",
     .bytes = "AB\n\fCD",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "second FF adds an empty line",
     .bytes = "AB\n\f\fCD",
     .scan = {{.text = "AB", .end_after = false},
              {.text = "", .end_after = false},
              {.text = "CD", .end_after = true}},
     .lines = {"AB", "", "CD"}},
    {.what = "FF first adds an empty line",
     .bytes = "\fAB",
     .scan = {{.text = "", .end_after = false}, {.text = "AB", .end_after = true}},
     .lines = {"", "AB"}},
    {.what = "FF last closes the line",
     .bytes = "AB\f",
     .scan = {{.text = "AB", .end_after = true}},
     .lines = {"AB"}},
    {.what = "CR between LF and FF",
     .bytes = "AB\n\r\fCD\n",
     .scan = {{.text = "AB", .end_after = false}, {.text = "CD", .end_after = true}},
     .lines = {"AB", "CD"}},
    {.what = "form feeds only",
     .bytes = "\f\f\f",
     .scan = {{.text = "", .end_after = false}, {.text = "", .end_after = true}},
     .lines = {"", "", ""}},
};

// Piece sizes a stream is cut into: whole, byte by byte, and uneven cuts.
const std::vector<std::size_t> cuttings[] = {{}, {1}, {2, 3}, {7, 1, 64}};

std::string delivered(const LineBuffer& buffer) {
  return std::string(buffer.text());
}

TEST(LineSource, ScanReadsAndEndTests) {
  for (const ReadCase& c : read_cases) {
    for (const auto& pieces : cuttings) {
      SCOPED_TRACE(testing::Message()
                   << c.what << ", pieces of " << (pieces.empty() ? 0 : pieces[0]));
      MemoryStream stream(c.bytes, pieces);
      LineSource source(stream, table_block);
      for (const Read& expected : c.scan) {
        LineBuffer buffer = blank_line;
        source.read_line(buffer);
        EXPECT_EQ(delivered(buffer), expected.text);
        EXPECT_EQ(source.end_of_input(), expected.end_after);
        EXPECT_EQ(source.end_of_input(), expected.end_after) << "a second test changes nothing";
      }
    }
  }
}

TEST(LineSource, ReadsAloneUntilPastTheEnd) {
  for (const ReadCase& c : read_cases) {
    for (const auto& pieces : cuttings) {
      SCOPED_TRACE(c.what);
      MemoryStream stream(c.bytes, pieces);
      LineSource source(stream, console_block);
      for (const std::string& expected : c.lines) {
        LineBuffer buffer = blank_line;
        source.read_line(buffer);
        EXPECT_EQ(delivered(buffer), expected);
      }
      LineBuffer buffer = blank_line;
      buffer.chars[0] = 'Q';
      buffer.last = 7;
      EXPECT_THROW(source.read_line(buffer), ReadPastEnd);
      EXPECT_EQ(buffer.chars[0], 'Q') << "a failed read changes nothing";
      EXPECT_EQ(buffer.last, 7u);
      EXPECT_TRUE(source.end_of_input());
      EXPECT_THROW(source.read_line(buffer), ReadPastEnd);
    }
  }
}

TEST(LineSource, PositionsAfterLastKeepTheirCharacters) {
  MemoryStream stream("XY\r\n\r\n");
  LineSource source(stream, table_block);
  LineBuffer buffer = blank_line;
  buffer.chars[0] = buffer.chars[1] = buffer.chars[2] = 'Z';
  EXPECT_EQ(source.read_line(buffer), 2u);
  EXPECT_EQ(buffer.at(1, 4), "XYZ ");
  EXPECT_EQ(source.read_line(buffer), 0u);
  EXPECT_EQ(buffer.at(1, 4), "XYZ ") << "an empty answer leaves every position as it was";
}

// The table's bytes in a real file: a block boundary inside CR LF, another inside a line of 100
// characters, and a last line without a line end.
File table_of_three_blocks(std::string& bytes) {
  while (bytes.size() < table_block - 1) bytes += "  row " + std::to_string(bytes.size()) + "\r\n";
  bytes.resize(table_block - 1, 'x');
  bytes += "\r\n";  // CR is the last byte of the first block, LF the first of the second
  bytes += std::string(table_block - 50, 'y') + "\r\n";
  bytes += std::string(150, 'z') + "\r\n";  // straddles the second boundary
  bytes += "last";

  char name[] = "/tmp/vorndal_blocksXXXXXX";
  File file(::mkstemp(name));
  if (!file.is_open()) return file;
  ::unlink(name);
  if (::write(file.fd(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::lseek(file.fd(), 0, SEEK_SET) != 0) {
    file.close();
  }
  return file;
}

// A real file read in full blocks gives the same lines as the bytes delivered whole.
TEST(LineSource, BlockBoundariesInARealFile) {
  std::string bytes;
  const File file = table_of_three_blocks(bytes);
  ASSERT_TRUE(file.is_open());
  FdStream file_stream(file.fd(), false, Place{.role = "table", .file = "T.TBL"});
  LineSource file_source(file_stream, table_block);
  MemoryStream from_memory(bytes);
  LineSource memory_source(from_memory, bytes.size());
  int lines = 0;
  for (;;) {
    LineBuffer a = blank_line;
    LineBuffer b = blank_line;
    file_source.read_line(a);
    memory_source.read_line(b);
    ASSERT_EQ(delivered(a), delivered(b)) << "line " << lines;
    const bool end = file_source.end_of_input();
    ASSERT_EQ(end, memory_source.end_of_input()) << "line " << lines;
    ++lines;
    if (end) break;
  }
  EXPECT_GT(lines, 1000);
}

// The line number of each read: 1 plus the line ends before it. A page break ends a line unless it
// follows a line end, a dropped byte ends none, and the pieces of a long line, its empty last piece
// included, share its number, also when `end_of_input` has taken that line's end ahead.
TEST(LineSource, CountsTheLinesItDelivers) {
  const std::string bytes = "A\r\n" + a100 + "\r\nB\fC\n\fD\r\x1a\r\n" + a100 + "xy\nE";
  const struct {
    std::string text;
    std::uint64_t line;
  } reads[] = {{.text = "A", .line = 1},  {.text = a100, .line = 2}, {.text = "", .line = 2},
               {.text = "B", .line = 3},  {.text = "C", .line = 4},  {.text = "D", .line = 5},
               {.text = a100, .line = 6}, {.text = "xy", .line = 6}, {.text = "E", .line = 7}};
  for (const bool end_tests : {false, true}) {
    MemoryStream stream(bytes);
    LineSource source(stream, table_block);
    EXPECT_EQ(source.line_number(), 0u);
    for (const auto& expected : reads) {
      LineBuffer buffer = blank_line;
      source.read_line(buffer);
      EXPECT_EQ(delivered(buffer), expected.text);
      EXPECT_EQ(source.line_number(), expected.line)
          << expected.text << ", end tests " << end_tests;
      if (end_tests) source.end_of_input();
    }
  }
}

// Standard input is read one byte per read: after an answer, the bytes behind it are still there
// for whoever reads next.
TEST(LineSource, ConsoleReadsTakeNothingBeyondTheAnswer) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  File reader(ends[0]);
  File writer(ends[1]);
  const std::string typed = "first\r\nsecond\r\n";
  ASSERT_EQ(::write(writer.fd(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  writer.close();

  FdStream stream(reader.fd(), true,
                  Place{.role = "answers", .file = "standard input", .standard_stream = true});
  LineSource source(stream, console_block);
  LineBuffer buffer = blank_line;
  source.read_line(buffer);
  EXPECT_EQ(delivered(buffer), "first");
  char rest[32];
  const ssize_t got = ::read(reader.fd(), rest, sizeof rest);
  EXPECT_EQ(std::string(rest, got > 0 ? got : 0), "second\r\n");
}

// The read error carries the place the stream was made with: the table's role and its name.
TEST(LineSource, ReadingADirectoryIsAReadError) {
  File directory(::open("/", O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(directory.is_open());
  FdStream stream(directory.fd(), false, Place{.role = "table", .file = "/"});
  LineSource source(stream, table_block);
  LineBuffer buffer = blank_line;
  try {
    source.read_line(buffer);
    ADD_FAILURE() << "no read error";
  } catch (const ReadError& error) {
    EXPECT_EQ(error.place().role, "table");
    EXPECT_EQ(error.place().file, "/");
    EXPECT_EQ(error.error_number(), EISDIR);
  }
}

}  // namespace
}  // namespace vorndal
