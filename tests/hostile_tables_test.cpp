// Tables no VORNDAL run writes, run through the whole tool: a line of a megabyte, NUL and 0xFF
// bytes, form feeds alone, no line end at all, and random bytes.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tool_runner.h"

namespace vorndal::testing {
namespace {

// The report's body: what stands between the heading block and the closing note.
std::string body_of(const std::string& report) {
  const std::string heading_end = "LINES  %   %  \r\n\r\n";
  const std::size_t start = report.find(heading_end);
  const std::size_t end = report.find("\r\n\r\n\r\n     [ Those files");
  if (start == std::string::npos || end == std::string::npos) return "(no body)";
  return report.substr(start + heading_end.size(), end - start - heading_end.size());
}

std::string pieces_of(const std::string& line) {
  std::string lines;
  for (std::size_t i = 0; i < line.size(); i += 100) lines += line.substr(i, 100) + "\r\n";
  return lines;
}

std::string random_bytes(std::size_t n) {
  std::string bytes;
  unsigned long long state = 42;
  while (bytes.size() < n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    bytes.push_back(static_cast<char>(state >> 56));
  }
  return bytes;
}

// Tables no VORNDAL run writes: each ends as the line rules say, without a crash and without a
// word on standard error.
TEST(HostileTables, EndAsTheRulesSay) {
  const std::string megabyte_line(1 << 20, 'x');
  const std::string odd_bytes("\0\xff\x01 routine\xfe", 12);
  const struct {
    const char* what;
    std::string table;
    std::string body;
  } cases[] = {
      {.what = "a line of 1 MB", .table = megabyte_line, .body = pieces_of(megabyte_line)},
      {.what = "NUL and 0xFF bytes",
       .table = odd_bytes + "\r\n" + odd_bytes,
       .body = odd_bytes + "\r\n" + odd_bytes + "\r\n"},
      {.what = "form feeds only", .table = std::string(5000, '\f'), .body = ""},
      {.what = "no line end at all",
       .table = std::string(1000, 'a') + "b",
       .body = pieces_of(std::string(1000, 'a') + "b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    const RunResult result = run_tool(dir, {.input = "T.TBL\nR.RPT\n0\nC\n"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, transcript(4, false));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(body_of(dir.get("R.RPT").value_or("")), c.body);
  }
}

TEST(HostileTables, RandomBytesNeverCrash) {
  for (const std::size_t size : {100u, 10000u, 1000000u}) {
    SCOPED_TRACE(size);
    ScratchDir dir;
    dir.put("T.TBL", random_bytes(size));
    const RunResult result = run_tool(dir, {.input = "T.TBL\nR.RPT\n0\nC\n"});
    EXPECT_TRUE(result.status == 0 || result.status == 2) << result.status;
    EXPECT_EQ(result.console, transcript(4, result.status == 2));
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(dir.get("R.RPT").has_value());
  }
}

}  // namespace
}  // namespace vorndal::testing
