// The tool as its users meet it: the dialogue, the file-name rules, where the report goes, what
// every ending leaves on disk, and the exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "tool_runner.h"

namespace vorndal::testing {
namespace {

const std::string table = fixture("EXAMPLE.TBL");
const std::string language_c = "Language assumed to be C\r\n";
const std::string language_ada = "Language assumed to be Ada\r\n";

// What a file holds after a run.
struct After {
  // The kind empty demands a file that exists and holds no bytes, absent that there is no file of
  // that name. The kind unchanged looks up the starting bytes in the case's files, so it can be
  // used only for a name listed there.
  enum Kind { absent, empty, unchanged, holds } kind;
  std::string text = "";  // for `holds`: a piece of the file's bytes
};

struct DialogueCase {
  const char* what;
  std::map<std::string, std::string> files;  // before the run
  std::string answers;
  std::string path_variable;
  // Tells how far the dialogue came: table, report, threshold and language are asked in that
  // order, so a failure after 2 questions was caused by the report's name.
  int asked;   // questions shown
  int status;  // 0 complete, 2 failure message shown
  std::map<std::string, After> after;
};

// One character more than a name may have. The case that uses it for the table puts such a file on
// disk, so that the length is what gets refused and not a missing file.
const std::string long_name = std::string(61, 'L') + ".TBL";  // 65 characters

// Members stand in the order of DialogueCase. The report is created before the threshold is
// judged, so a bad table name leaves no report, while a bad threshold or a missing language answer
// leaves an empty one. One answer takes at most 100 characters: "10" and 98 spaces fill it, and
// the "Ada" behind them becomes the language. "16#1F#" is 1 * 16 + 15 = 31. In the case of the bad
// complexity field "x59" stands in positions 17..19, where the complexity is read, and the report
// keeps what was written before that row.
const DialogueCase dialogue_cases[] = {
    {"missing table", {}, "NOPE.TBL\nR.RPT\n10\nC\n", "", 1, 2, {{"R.RPT", {After::absent}}}},
    {"threshold -1",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n-1\nC\n",
     "",
     3,
     2,
     {{"R.RPT", {After::empty}}}},
    {"threshold abc",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\nabc\nC\n",
     "",
     3,
     2,
     {{"R.RPT", {After::empty}}}},
    {"threshold empty",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n\nC\n",
     "",
     3,
     2,
     {{"R.RPT", {After::empty}}}},
    {"threshold then a word",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n20 words\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "Complexity threshold =  20\r\n"}}}},
    {"based threshold",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n16#1F#\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "Complexity threshold =  31\r\n"}}}},
    {"ada",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\nada\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_ada}}}},
    {"Ada",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\nAda\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_ada}}}},
    {"A",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\nA\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_ada}}}},
    {"c",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\nc\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_c}}}},
    {"x",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\nx\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_c}}}},
    {"space then Ada",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\n Ada\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_c}}}},
    {"no language",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\n\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_c}}}},
    {"report differs in case",
     {{"T.TBL", table}},
     "T.TBL\nt.tbl\n10\nC\n",
     "",
     2,
     2,
     {{"T.TBL", {After::unchanged}}}},
    {"report differs in spaces",
     {{"T.TBL", table}},
     "T.TBL\n T. TBL \n10\nC\n",
     "",
     2,
     2,
     {{"T.TBL", {After::unchanged}}}},
    {"report through ./",
     {{"T.TBL", table}},
     "T.TBL\n./T.TBL\n10\nC\n",
     "",
     2,
     2,
     {{"T.TBL", {After::unchanged}}}},
    {"table name of 65",
     {{long_name, table}},
     long_name + "\nR.RPT\n10\nC\n",
     "",
     1,
     2,
     {{"R.RPT", {After::absent}}}},
    {"report name of 65",
     {{"T.TBL", table}},
     "T.TBL\n" + long_name + "\n10\nC\n",
     "",
     2,
     2,
     {{long_name, {After::absent}}}},
    {"spaces only as report", {{"T.TBL", table}}, "T.TBL\n   \n10\nC\n", "", 2, 2, {}},
    {"forbidden character", {{"T+.TBL", table}}, "T+.TBL\nR.RPT\n10\nC\n", "", 1, 2, {}},
    {"answers run out",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10\n",
     "",
     4,
     2,
     {{"R.RPT", {After::empty}}}},
    {"no answers at all", {{"T.TBL", table}}, "", "", 1, 2, {}},
    {"answer over 100 characters",
     {{"T.TBL", table}},
     "T.TBL\nR.RPT\n10" + std::string(98, ' ') + "Ada\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, language_ada}}}},
    {"table typed in lower case",
     {{"T.TBL", table}},
     "t.tbl\nR.RPT\n10\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "Files in:  t.tbl\r\n"}}}},
    {"table name typed with spaces",
     {{"T.TBL", table}},
     " T .TBL\nR.RPT\n10\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "Files in:   T .TBL\r\n"}}}},
    {"exact spelling wins",
     {{"a.tbl", table}, {"A.TBL", "other"}},
     "a.tbl\nR.RPT\n10\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "parse_expr"}}}},
    {"two spellings, neither exact",
     {{"a.tbl", table}, {"A.TBL", table}},
     "A.tbl\nR.RPT\n10\nC\n",
     "",
     1,
     2,
     {}},
    {"report under its typed spelling",
     {{"T.TBL", table}},
     "T.TBL\nMy.Rpt\n10\nC\n",
     "",
     4,
     0,
     {{"My.Rpt", {After::holds, "parse_expr"}}, {"MY.RPT", {After::absent}}}},
    {"report replaces its other spelling",
     {{"T.TBL", table}, {"MY.RPT", "old"}},
     "T.TBL\nmy.rpt\n10\nC\n",
     "",
     4,
     0,
     {{"MY.RPT", {After::holds, "parse_expr"}}, {"my.rpt", {After::absent}}}},
    {"table is a directory", {{"D/x", ""}}, "D\nR.RPT\n10\nC\n", "", 1, 2, {}},
    {"table along PATH",
     {{"lib/T.TBL", table}},
     "T.TBL\nR.RPT\n10\nC\n",
     "nowhere;lib",
     4,
     0,
     {{"R.RPT", {After::holds, "Files in:  T.TBL\r\n"}}}},
    {"PATH with colons and empty elements",
     {{"lib/T.TBL", table}},
     "T.TBL\nR.RPT\n10\nC\n",
     "::nowhere:;lib/",
     4,
     0,
     {{"R.RPT", {After::holds, "parse_expr"}}}},
    {"PATH directory passed over for a directory",
     {{"a/T.TBL/x", ""}, {"b/T.TBL", table}},
     "T.TBL\nR.RPT\n10\nC\n",
     "a;b",
     4,
     0,
     {{"R.RPT", {After::holds, "parse_expr"}}}},
    {"PATH joined name over 64",
     {{std::string(60, 'd') + "/T.TBL", table}},
     "T.TBL\nR.RPT\n10\nC\n",
     std::string(60, 'd'),
     1,
     2,
     {}},
    {"report named as the table found along PATH",
     {{"lib/T.TBL", table}},
     "T.TBL\nlib/t.tbl\n10\nC\n",
     "lib",
     2,
     2,
     {{"lib/T.TBL", {After::unchanged}}}},
    {"device names as table", {{"T.TBL", table}}, "AUX:\nR.RPT\n10\nC\n", "", 1, 2, {}},
    {"device names as report", {{"T.TBL", table}}, "T.TBL\ncon:\n10\nC\n", "", 2, 2, {}},
    {"table on standard input",
     {},
     "sti:\nR.RPT\n10\nC\n" + table,
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "Files in:  sti:\r\n"}}}},
    {"bad complexity field keeps what was written",
     {{"T.TBL", "src   c\r\n  averylongname_x59 12\r\nlater c\r\n"}},
     "T.TBL\nR.RPT\n0\nC\n",
     "",
     4,
     2,
     {{"R.RPT", {After::holds, "LINES  %   %  \r\n\r\nsrc   c\r\n"}}}},
    {"report over the standard input that holds the table",
     {},
     "STI:\n/dev/stdin\n10\nC\n" + table,
     "",
     2,
     2,
     {}},
    {"empty table on standard input",
     {},
     "STI:\nR.RPT\n10\nC\n",
     "",
     4,
     0,
     {{"R.RPT", {After::holds, "Complexity Profile:          0 Modules\r\n"}}}},
};

TEST(Dialogue, AnswersAndFileNames) {
  for (const DialogueCase& c : dialogue_cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) dir.put(name, bytes);
    const RunResult result = run_tool(dir, c.answers, c.path_variable);
    EXPECT_EQ(result.status, c.status);
    // The expected console follows from two facts: how many questions were shown, and whether the
    // failure message ends it. A failure in the dialogue is told there and not on standard error,
    // which must stay empty.
    EXPECT_EQ(result.console, transcript(c.asked, c.status == 2));
    EXPECT_EQ(result.errors, "");
    for (const auto& [name, expected] : c.after) {
      SCOPED_TRACE(name);
      // The optional keeps a missing file apart from an empty one: comparing nullopt with ""
      // fails, so the kind empty also demands that the file exists.
      const std::optional<std::string> bytes = dir.get(name);
      switch (expected.kind) {
        case After::absent:
          EXPECT_FALSE(bytes.has_value());
          break;
        case After::empty:
          EXPECT_EQ(bytes, "");
          break;
        case After::unchanged:
          EXPECT_EQ(bytes, c.files.at(name));
          break;
        case After::holds:
          // Guards the dereference below. It leaves the whole test, so the cases after a missing
          // file are not run.
          ASSERT_TRUE(bytes.has_value());
          EXPECT_NE(bytes->find(expected.text), std::string::npos);
          break;
      }
    }
  }
}

// The answers end in CR LF here and in a bare LF in the cases above, and both must be understood.
// The report has to match the fixture byte by byte, and the table must stay as it was.
TEST(Dialogue, WorkedExampleIsByteExact) {
  ScratchDir dir;
  dir.put("EXAMPLE.TBL", table);
  const RunResult result = run_tool(dir, "EXAMPLE.TBL\r\nEXAMPLE.RPT\r\n10\r\nC\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, transcript(4, false));
  EXPECT_EQ(dir.get("EXAMPLE.RPT"), fixture("EXAMPLE.RPT"));
  EXPECT_EQ(dir.get("EXAMPLE.TBL"), table);
}

TEST(Dialogue, AdaVariantDiffersInTwoLines) {
  ScratchDir dir;
  dir.put("EXAMPLE.TBL", table);
  ASSERT_EQ(run_tool(dir, "EXAMPLE.TBL\nEXAMPLE.RPT\n10\nAda\n").status, 0);
  std::string expected = fixture("EXAMPLE.RPT");
  // The fixture must contain both texts, as replace throws std::out_of_range when find gives npos.
  // The 10 below is the length of "EXT   PDIR", 3 + 3 + 4, and the new text is as long, so the
  // columns keep their places.
  expected.replace(expected.find(language_c), language_c.size(), language_ada);
  expected.replace(expected.find("EXT   PDIR"), 10, "EXT   EXEC");
  EXPECT_EQ(dir.get("EXAMPLE.RPT"), expected);
}

// A report that is the table under another name (a link, an absolute path) is refused before
// anything is emptied.
TEST(Dialogue, ReportNeverReplacesTheTable) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  ASSERT_EQ(::symlink("T.TBL", (dir.path() / "SOFT.RPT").c_str()), 0);
  // A hard link has no target to follow: both names lead to the same inode, so neither the
  // spelling nor a resolved path tells that they are one file.
  ASSERT_EQ(::link((dir.path() / "T.TBL").c_str(), (dir.path() / "HARD.RPT").c_str()), 0);
  for (const std::string& report :
       {std::string("SOFT.RPT"), std::string("HARD.RPT"), (dir.path() / "T.TBL").string()}) {
    SCOPED_TRACE(report);
    const RunResult result = run_tool(dir, "T.TBL\n" + report + "\n10\nC\n");
    EXPECT_EQ(result.status, 2);
    // Two questions: the refusal comes right after the report's name, before the threshold is
    // asked for.
    EXPECT_EQ(result.console, transcript(2, true));
    EXPECT_EQ(dir.get("T.TBL"), table);
  }
}

// An empty answer for the report gives a temporary one, which must be gone at the end, after
// success ("10") as after failure ("abc"). An answer of spaces alone is different: the dialogue
// refuses it.
TEST(Dialogue, TemporaryReportLeavesOthersAlone) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  dir.put("TEMP00$$.$$$", "someone's");
  dir.put("TEMPAB$$.$$$", "another's");
  for (const char* threshold : {"10", "abc"}) {
    SCOPED_TRACE(threshold);
    const RunResult result = run_tool(dir, "T.TBL\n\n" + std::string(threshold) + "\nC\n");
    EXPECT_EQ(result.status, std::string(threshold) == "10" ? 0 : 2);
    const std::map<std::string, std::string> expected = {
        {"T.TBL", table}, {"TEMP00$$.$$$", "someone's"}, {"TEMPAB$$.$$$", "another's"}};
    // Compares the whole directory, so a leftover under any name fails. Both runs share the
    // directory, so what the first leaves behind would show in the second as well.
    EXPECT_EQ(dir.files(), expected);
  }
}

// On Linux /dev/full can be opened, but writes to it fail with ENOSPC. The dialogue therefore gets
// through all four questions, and the failure comes only when the report's bytes are written out.
TEST(Dialogue, ReportOnAFullDisk) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  const RunResult result = run_tool(dir, "T.TBL\n/dev/full\n10\nC\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.console, transcript(4, true));
  EXPECT_EQ(dir.get("T.TBL"), table);
}

TEST(Dialogue, ConsoleThatCannotBeWritten) {
  ScratchDir dir;
  dir.put("T.TBL", table);
  for (const Console console : {Console::full_disk, Console::closed_pipe}) {
    const RunResult result = run_tool(dir, "T.TBL\nR.RPT\n10\nC\n", "", console);
    // Writing to a pipe that has no reader raises SIGPIPE, which by default ends the process.
    // Status 2 shows that the tool treats it as a failed write instead.
    EXPECT_EQ(result.status, 2) << "no signal ends the tool";
    EXPECT_EQ(result.errors, "");
    EXPECT_FALSE(dir.get("R.RPT").has_value()) << "the banner failed before any question";
  }
}

}  // namespace
}  // namespace vorndal::testing

namespace vorndal::testing {
namespace {

TEST(Arguments, HelpVersionAndAnythingElse) {
  ScratchDir dir;
  const RunResult help = run_tool(dir, "", "", Console::captured, "--help");
  EXPECT_EQ(help.status, 0);
  // Given position 0, rfind can match only at the very start, so this tests a prefix.
  EXPECT_EQ(help.console.rfind("Usage: vorndal-filter\n", 0), 0u);
  EXPECT_NE(help.console.find("Exit status: 0 complete report, 1 interrupted, 2 failure."),
            std::string::npos);
  EXPECT_EQ(help.errors, "");

  const RunResult version = run_tool(dir, "", "", Console::captured, "--version");
  EXPECT_EQ(version.status, 0);
  // Adjacent literals are joined by the compiler, so VORNDAL_VERSION must be a macro that stands
  // for a string literal.
  EXPECT_EQ(version.console, "vorndal-filter " VORNDAL_VERSION "\n");

  // An answer is offered, yet nothing may be asked: the option is refused before the banner.
  // Unlike a failure inside the dialogue, this one is reported on standard error.
  const RunResult other = run_tool(dir, "T.TBL\n", "", Console::captured, "-x");
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.console, "") << "no dialogue";
  EXPECT_EQ(other.errors,
            "vorndal-filter: unrecognized option '-x'\n"
            "Try 'vorndal-filter --help' for more information.\n");
}

}  // namespace
}  // namespace vorndal::testing

namespace vorndal::testing {
namespace {

// The report's body: what stands between the heading block and the closing note.
std::string body_of(const std::string& report) {
  const std::string heading_end = "LINES  %   %  \r\n\r\n";
  const std::size_t start = report.find(heading_end);
  // These three line ends belong to the closing note, so the body keeps the line end of its own
  // last line.
  const std::size_t end = report.find("\r\n\r\n\r\n     [ Those files");
  // Equals none of the bodies expected below, so a report without its heading or note fails the
  // comparison.
  if (start == std::string::npos || end == std::string::npos) return "(no body)";
  return report.substr(start + heading_end.size(), end - start - heading_end.size());
}

// The expected body for a line too long for one report line: cut every 100 bytes, each piece ended
// by CR LF. 1001 bytes give ten full pieces and one of a single byte; an empty line gives nothing.
std::string pieces_of(const std::string& line) {
  std::string lines;
  for (std::size_t i = 0; i < line.size(); i += 100) lines += line.substr(i, 100) + "\r\n";
  return lines;
}

// The seed is fixed, so each run sees the same bytes and a failure can be repeated. A shorter
// result is the beginning of a longer one.
std::string random_bytes(std::size_t n) {
  std::string bytes;
  unsigned long long state = 42;
  while (bytes.size() < n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the top byte, because the low bits of a linear congruential generator modulo 2^64
    // repeat after short cycles.
    bytes.push_back(static_cast<char>(state >> 56));
  }
  return bytes;
}

// Tables no VORNDAL run writes: each ends as the line rules say, without a crash and without a
// word on standard error.
TEST(HostileTables, EndAsTheRulesSay) {
  // 1048576 characters, which pieces_of cuts into 10485 full pieces and one of 76.
  const std::string megabyte_line(1 << 20, 'x');
  // The length is given because the text starts with a NUL: read as a C string it would be empty.
  // Three bytes, eight for the blank and "routine", and one more make 12.
  const std::string odd_bytes("\0\xff\x01 routine\xfe", 12);
  // A last line without a line end gets one in the report, and form feeds alone leave the body
  // empty.
  const struct {
    const char* what;
    std::string table;
    std::string body;
  } cases[] = {
      {"a line of 1 MB", megabyte_line, pieces_of(megabyte_line)},
      {"NUL and 0xFF bytes", odd_bytes + "\r\n" + odd_bytes,
       odd_bytes + "\r\n" + odd_bytes + "\r\n"},
      {"form feeds only", std::string(5000, '\f'), ""},
      {"no line end at all", std::string(1000, 'a') + "b", pieces_of(std::string(1000, 'a') + "b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("T.TBL", c.table);
    const RunResult result = run_tool(dir, "T.TBL\nR.RPT\n0\nC\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, transcript(4, false));
    EXPECT_EQ(result.errors, "");
    // A missing report becomes an empty string, for which body_of returns "(no body)", so it fails
    // even where an empty body is expected.
    EXPECT_EQ(body_of(dir.get("R.RPT").value_or("")), c.body);
  }
}

TEST(HostileTables, RandomBytesNeverCrash) {
  for (const std::size_t size : {100u, 10000u, 1000000u}) {
    SCOPED_TRACE(size);
    ScratchDir dir;
    dir.put("T.TBL", random_bytes(size));
    const RunResult result = run_tool(dir, "T.TBL\nR.RPT\n0\nC\n");
    // Random bytes may or may not hold a complexity field that cannot be read, so either ending is
    // right, but the console must agree with the status.
    EXPECT_TRUE(result.status == 0 || result.status == 2) << result.status;
    EXPECT_EQ(result.console, transcript(4, result.status == 2));
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(dir.get("R.RPT").has_value());
  }
}

}  // namespace
}  // namespace vorndal::testing
