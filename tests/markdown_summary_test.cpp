// The Markdown summary: names that render as themselves and never as markup, the order of its
// table with and without a baseline, its cut at fifty rows, the text as cmark-gfm renders it, and
// the refusals that follow from its place among the outputs.

#include "report/markdown_summary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_stream.h"
#include "support/tables.h"
#include "text/output.h"
#include "tool_runner.h"

// Checks the Markdown output at two levels. The plain tests call `markdown_text`, or feed made-up
// rows to the sink through `markdown_of`, and compare the exact text or one column of its table.
// The `Rendered` tests mostly run the tool in a scratch directory, pass the file it wrote to
// cmark-gfm and pick the resulting HTML apart with `between`, `body_rows` and `column`. Both
// levels share `escape_cases`, so one entry fixes the Markdown written for a name and also what a
// reader sees of it. The last test runs the tool with outputs it must refuse and looks at what is
// left in the directory.
extern char** environ;

namespace vorndal {
namespace {

using testing::run_tool;
using testing::RunResult;
using testing::ScratchDir;

// A name as the Markdown writes it, and the cell cmark-gfm makes of that.
struct EscapeCase {
  // Goes into the failure trace, since the same loop body runs for every case.
  const char* what;
  std::string name;      // the table's bytes
  std::string markdown;  // markdown_text of them
  // Carries the renderer's own HTML escaping as well: a double quote in the name is expected as
  // `&quot;` although the Markdown leaves it bare.
  std::string html;      // the contents of a table cell holding `markdown`, rendered
};

// Some literals are split in two because `\x` takes in every hex digit that follows: "\x7f" joined
// to "b" would be read as the single escape `\x7fb`. A control character becomes a code span
// holding its hex code, and there the backslash stands alone, as Markdown has no backslash escapes
// inside a code span. Elsewhere each special character gets its own backslash, so the name `a\|b\`
// is written `a\\\|b\\`. `EscapedNames` pairs rendered rows with these entries by index.
const std::vector<EscapeCase> escape_cases = {
    {.what = "plain", .name = "parse_expr", .markdown = "parse\\_expr", .html = "parse_expr"},
    {.what = "a cell's pipe and an element",
     .name = "a|b<b>c",
     .markdown = "a\\|b&lt;b&gt;c",
     .html = "a|b&lt;b&gt;c"},
    {.what = "emphasis and a code span",
     .name = "*x* _y_ `z`",
     .markdown = "\\*x\\* \\_y\\_ \\`z\\`",
     .html = "*x* _y_ `z`"},
    {.what = "a character reference",
     .name = "a&amp;b",
     .markdown = "a&amp;amp;b",
     .html = "a&amp;amp;b"},
    {.what = "backslashes, one before a pipe",
     .name = "a\\|b\\",
     .markdown = "a\\\\\\|b\\\\",
     .html = "a\\|b\\"},
    {.what = "an image", .name = "![l](u)", .markdown = "\\!\\[l\\](u)", .html = "![l](u)"},
    {.what = "strikethrough and math",
     .name = "~~s~~ $x$",
     .markdown = "\\~\\~s\\~\\~ \\$x\\$",
     .html = "~~s~~ $x$"},
    {.what = "a heading's closer and a mention",
     .name = "#1 @me",
     .markdown = "\\#1 \\@me",
     .html = "#1 @me"},
    {.what = "autolinks",
     .name = "http://x www.y.z",
     .markdown = "http\\://x www\\.y.z",
     .html = "http://x www.y.z"},
    {.what = "an HTML comment",
     .name = "<!-- x -->",
     .markdown = "&lt;\\!-- x --&gt;",
     .html = "&lt;!-- x --&gt;"},
    {.what = "quotes", .name = "\"q\" 'r'", .markdown = "\"q\" 'r'", .html = "&quot;q&quot; 'r'"},
    {.what = "a terminal's escape sequence",
     .name = "\x1b[31m",
     .markdown = "`\\x1b`\\[31m",
     .html = "<code>\\x1b</code>[31m"},
    {.what = "a run of control characters, one span",
     .name = "a\t\x01\x7f"
             "b",
     .markdown = "a`\\x09\\x01\\x7f`b",
     .html = "a<code>\\x09\\x01\\x7f</code>b"},
    {.what = "a control character between backticks",
     .name = "`\x1b`",
     .markdown = "\\``\\x1b`\\`",
     .html = "`<code>\\x1b</code>`"},
    {.what = "Latin-1", .name = "caf\xe9", .markdown = "caf\xc3\xa9", .html = "caf\xc3\xa9"},
    {.what = "a C1 control character read as Latin-1",
     .name = "\x85x\xe9",
     .markdown = "`\\x85`x\xc3\xa9",
     .html = "<code>\\x85</code>x\xc3\xa9"},
    {.what = "a C1 control character in UTF-8",
     .name = "\xc2\x9b"
             "1m",
     .markdown = "`\\x9b`1m",
     .html = "<code>\\x9b</code>1m"},
    {.what = "UTF-8 as it is",
     .name = "gr\xc3\xb6\xc3\x9f"
             "e",
     .markdown = "gr\xc3\xb6\xc3\x9f"
                 "e",
     .html = "gr\xc3\xb6\xc3\x9f"
             "e"},
};

TEST(MarkdownSummary, EscapesNames) {
  // Compares only the written Markdown, so this half of each case is checked even where cmark-gfm
  // is not installed.
  for (const EscapeCase& c : escape_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(markdown_text(c.name), c.markdown);
  }
}

// A routine row as the sink is told it.
struct GivenRow {
  // The bare name; `markdown_of` puts the two leading blanks of a table line before it.
  std::string routine;
  Integer complexity = 0;
  // A row without one is shown as `*none*` in the File column; the default is shown as `main.c`.
  std::optional<SourceFileName> file = SourceFileName{.file = "main", .ext = "c"};
  // Empty stands for a run without a baseline and reaches the sink as a null pointer.
  std::optional<RowComparison> comparison = std::nullopt;
};

// What the Markdown sink writes when told `rows` (on table lines 3, 4, ...) and finished with
// facts that count them, 100 routines in all, threshold 10, and `comparison` when given.
std::string markdown_of(const std::vector<GivenRow>& rows,
                        const std::optional<ComparisonFacts>& comparison = std::nullopt) {
  // Declared outside the inner block so that it outlives the `Output` writing to it.
  StringSink sink;
  {
    // The block ends the life of the Markdown sink and then of `out` before `sink.text` is read,
    // so anything either of them still writes while being destroyed is part of the result.
    Output out(sink, 0);
    const std::unique_ptr<FindingsSink> markdown = markdown_sink(out);
    std::uint64_t line = 3;
    for (const GivenRow& given : rows) {
      std::string text = "  " + given.routine;
      // Pads the line to 100 characters; a name longer than 98 would be cut here. The complexity
      // is not in this text, which is why it is passed to `FoundRow` on its own.
      text.resize(100, ' ');
      // `text` and `row` last for one turn of the loop, so the sink cannot lean on them when
      // `finish` is called later. The comparison pointer leads into the caller's `rows`, which
      // stay in place for the whole call.
      const FoundRow row(line++, text, given.complexity, given.file,
                         given.comparison ? &*given.comparison : nullptr);
      markdown->row(row);
    }
    // Every given row is counted as at or above the threshold, with no check against 10: the
    // `Order` test passes a complexity of 5 and still expects it in the table. The 100 routines
    // are fixed too, even when 300 rows are given.
    markdown->finish({.tool_version = "1.0.0",
                      .table = "T.TBL",
                      .threshold = 10,
                      .routines = 100,
                      .at_or_above = rows.size(),
                      .comparison = comparison});
  }
  return sink.text;
}

// The cells of one line of a Markdown table whose cells hold no escaped pipe.
std::vector<std::string> markdown_cells(std::string_view line) {
  std::vector<std::string> cells;
  // The line comes without its newline and must have both outer pipes; with fewer than four
  // characters the length would wrap around.
  line = line.substr(2, line.size() - 4);  // "| " ... " |"
  for (std::size_t at = 0;;) {
    // Searching for blank and pipe together also finds empty cells. In `new | | 4` the search
    // after the first pipe hits at once and gives an empty cell, and the next one starts at ` 4`,
    // whose leading blank is erased below.
    const std::size_t end = line.find(" |", at);
    std::string cell(line.substr(at, end - at));
    if (cell.starts_with(' ')) cell.erase(0, 1);
    cells.push_back(cell);
    // The last cell has no pipe after it. Its `substr` above was given a huge length, which is
    // clamped to the end of the line.
    if (end == std::string_view::npos) return cells;
    at = end + 2;
  }
}

// Column `column` of each body row of the Markdown table in `text`.
std::vector<std::string> markdown_column(std::string_view text, std::size_t column) {
  std::vector<std::string> found;
  // Finds the delimiter row by its left-aligned first column; the body starts on the line after
  // it.
  const std::size_t body = text.find("| :---");
  // A summary without rows has no table, so the answer is an empty column.
  if (body == std::string_view::npos) return found;
  // Stops at the first line that does not open a row: the blank line before the note on rows left
  // out, or the end of the text, where `substr` gives an empty view.
  for (std::size_t at = text.find('\n', body) + 1; text.substr(at).starts_with("| ");
       at = text.find('\n', at) + 1) {
    // `column` is not checked against the number of cells, so it must be one the table has.
    found.push_back(markdown_cells(text.substr(at, text.find('\n', at) - at))[column]);
  }
  return found;
}

// Has no earlier complexity to give, and the table leaves the Baseline cell of such a row empty.
const RowComparison new_row{.change = Change::new_routine};
// The change is stated by the caller and not worked out from the two complexities, so a test may
// pair any change with any earlier value.
RowComparison was(Change change, Integer before) {
  return {.change = change, .baseline_complexity = before};
}

TEST(MarkdownSummary, WholeTextWithABaseline) {
  const std::string text = markdown_of(
      {{.routine = "top", .complexity = 40, .comparison = was(Change::same, 40)},
       {.routine = "fresh", .complexity = 12, .file = std::nullopt, .comparison = new_row},
       {.routine = "grown",
        .complexity = 20,
        .file = SourceFileName{.file = "io", .ext = ""},
        .comparison = was(Change::worse, 11)}},
      ComparisonFacts{.baseline_file = "B.JSON",
                      .baseline_threshold = 10,
                      .counts = {.new_routines = 1, .worse = 1, .same = 1, .gone = 2}});
  EXPECT_EQ(text,
            "## vorndal-filter: T.TBL\n"
            "\n"
            "100 routines, 3 at or above the threshold 10. Against the baseline B.JSON: 1 new, "
            "1 worse, 1 same, 0 better, 2 gone.\n"
            "\n"
            "| File | Routine | Complexity | Change | Baseline | Line |\n"
            "| :--- | :--- | ---: | :--- | ---: | ---: |\n"
            "| io | grown | 20 | worse | 11 | 5 |\n"
            "| *none* | fresh | 12 | new | | 4 |\n"
            "| main.c | top | 40 | same | 40 | 3 |\n");
}

TEST(MarkdownSummary, NoRowAtOrAboveTheThreshold) {
  // With no baseline the sentence about changes is left out, and with no rows a plain line takes
  // the place of the table.
  EXPECT_EQ(markdown_of({}),
            "## vorndal-filter: T.TBL\n\n100 routines, 0 at or above the threshold 10.\n\n"
            "No routine is at or above the threshold.\n");
}

// Highest complexity first, equal ones in table order; with a baseline the new and worse rows
// come before the others, each group so ordered.
TEST(MarkdownSummary, Order) {
  // In the first case `b` and `d` tie at 30 and keep their table order. In the second `worse` and
  // `new2` tie at 20, which shows that worse and new rows form one group and neither kind goes
  // first; `same` follows with 90, although it is the highest of all.
  const struct {
    const char* what;
    std::vector<GivenRow> rows;
    std::vector<std::string> routines;  // as the table lists them
  } cases[] = {
      {.what = "without a baseline",
       .rows = {{.routine = "a", .complexity = 5},
                {.routine = "b", .complexity = 30},
                {.routine = "c", .complexity = 12},
                {.routine = "d", .complexity = 30}},
       .routines = {"b", "d", "c", "a"}},
      {.what = "with a baseline",
       .rows = {{.routine = "same", .complexity = 90, .comparison = was(Change::same, 90)},
                {.routine = "new", .complexity = 11, .comparison = new_row},
                {.routine = "better", .complexity = 50, .comparison = was(Change::better, 60)},
                {.routine = "worse", .complexity = 20, .comparison = was(Change::worse, 12)},
                {.routine = "new2", .complexity = 20, .comparison = new_row}},
       .routines = {"worse", "new2", "new", "same", "better"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Column 1 is the routine; the File column comes before it.
    EXPECT_EQ(markdown_column(markdown_of(c.rows), 1), c.routines);
  }
}

// At most fifty rows, the first ones of the table's order, kept as the rows come; a line under the
// table tells how many more there are.
TEST(MarkdownSummary, CutAtFiftyRows) {
  // Only the presence of these facts matters here, since the test looks at the table and the line
  // after it and not at the sentence with the counts.
  const ComparisonFacts compared{.baseline_file = "B.JSON"};
  const struct {
    const char* what;
    std::size_t rows;
    bool baseline;
    std::string more;  // the line after the table, empty for none
  } cases[] = {
      {.what = "fifty", .rows = 50, .baseline = false, .more = ""},
      {.what = "fifty-one",
       .rows = 51,
       .baseline = false,
       .more = "1 more routine at or above the threshold not shown: the table holds the first 50, "
               "from the highest complexity down.\n"},
      {.what = "many, against a baseline",
       .rows = 300,
       .baseline = true,
       .more = "250 more routines at or above the threshold not shown: the table holds the first "
               "50, the new and worse ones first, then from the highest complexity down.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GivenRow> rows;
    // 37 and 23 have no common factor, so any 23 rows in a row take each complexity from 10 to 32
    // once: the first ones are 10, 24, 15 and 29. With 50 rows or more each value comes up at
    // least twice, which puts the order of ties to the test.
    for (std::size_t i = 0; i < c.rows; ++i) {
      // Complexities that rise and fall, many of them equal; against a baseline one row in three
      // is worse.
      const auto complexity = static_cast<Integer>(10 + (i * 37) % 23);
      GivenRow row{.routine = std::to_string(i), .complexity = complexity};
      row.routine.insert(row.routine.begin(), 'r');
      // Of 300 rows 100 are worse, more than the table can hold, so no unchanged row may appear in
      // it, however high its complexity.
      if (c.baseline) row.comparison = i % 3 == 0 ? was(Change::worse, 10) : was(Change::same, 99);
      rows.push_back(row);
    }
    std::vector<GivenRow> expected = rows;
    // The expected order is worked out apart from the sink by sorting all the rows and cutting
    // afterwards. The sort has to be stable, as nothing in the comparison tells equal rows apart
    // and they must stay in table order.
    std::stable_sort(expected.begin(), expected.end(), [](const GivenRow& a, const GivenRow& b) {
      // Without a comparison every row counts as first, so only the complexity decides. New rows
      // need no mention because this test makes none.
      const bool a_first = !a.comparison || a.comparison->change == Change::worse;
      const bool b_first = !b.comparison || b.comparison->change == Change::worse;
      if (a_first != b_first) return a_first;
      return a.complexity > b.complexity;
    });
    // `min` keeps `resize` from adding blank rows when there are fewer than the limit.
    expected.resize(std::min<std::size_t>(expected.size(), markdown_rows));
    std::vector<std::string> routines;
    for (const GivenRow& row : expected) routines.push_back(row.routine);

    const std::string text = markdown_of(rows, c.baseline ? std::optional(compared) : std::nullopt);
    EXPECT_EQ(markdown_column(text, 1), routines);
    // The line after the table holds no pipe, so the last pipe before a newline closes the last
    // row. What follows must be nothing, or a blank line and then the note.
    const std::size_t table_end = text.rfind("|\n") + 2;
    EXPECT_EQ(text.substr(table_end), c.more.empty() ? "" : "\n" + c.more);
  }
}

// ---- The summary as cmark-gfm renders it (`-e table`), from the tool's own runs.

// The pieces of `text` from each `open` to the next `close`, both left out.
std::vector<std::string> between(std::string_view text, std::string_view open,
                                 std::string_view close) {
  std::vector<std::string> found;
  // Goes on behind each `close`, so pieces never overlap, and an `open` inside a piece stays part
  // of that piece.
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
    const std::size_t end = text.find(close, at + open.size());
    // An `open` that is never closed ends the search and adds nothing.
    if (end == std::string_view::npos) break;
    found.emplace_back(text.substr(at + open.size(), end - at - open.size()));
    at = end + close.size();
  }
  return found;
}

// The cells of each row of the rendered table's body.
std::vector<std::vector<std::string>> body_rows(std::string_view html) {
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> bodies = between(html, "<tbody>", "</tbody>");
  // With no table body, or more than one, the answer is empty and the comparison with the expected
  // rows fails.
  if (bodies.size() != 1) return rows;
  for (const std::string& row : between(bodies.front(), "<tr>", "</tr>")) {
    std::vector<std::string> cells;
    // The opening text is `<td` without its bracket because the tag may carry an attribute for the
    // column's alignment. The piece then starts with the rest of the tag, which the next line
    // drops up to the first `>`; a `>` in a name comes later and is written `&gt;`.
    for (const std::string& cell : between(row, "<td", "</td>")) {
      cells.push_back(cell.substr(cell.find('>') + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

// A row that is too short gives a marker in place of its cell, so the test fails with a readable
// difference instead of reading past the row, and the other rows keep their places.
std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows,
                                std::size_t index) {
  std::vector<std::string> cells;
  for (const std::vector<std::string>& row : rows) {
    cells.push_back(index < row.size() ? row[index] : "(no cell)");
  }
  return cells;
}

// Skipped without cmark-gfm, but failed in CI (CI=true), where the set-up installs it.
class Rendered : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) {
      std::string_view dirs = path;
      // The first directory with an executable cmark-gfm wins, as in a shell's own search.
      while (cmark_.empty() && !dirs.empty()) {
        const std::size_t end = dirs.find(':');
        const std::string candidate = std::string(dirs.substr(0, end)) + "/cmark-gfm";
        if (::access(candidate.c_str(), X_OK) == 0) cmark_ = candidate;
        // The last entry has no colon after it. Without this case `npos + 1` would wrap to 0 and
        // the same entry would be tried forever.
        dirs = end == std::string_view::npos ? std::string_view() : dirs.substr(end + 1);
      }
    }
    if (!cmark_.empty()) return;
    const char* const ci = std::getenv("CI");
    // The null test must come first, as a `string_view` cannot be made from a null pointer. Both
    // outcomes below end the set-up, and GoogleTest then does not run the test body.
    if (ci != nullptr && std::string_view(ci) == "true") {
      FAIL() << "cmark-gfm is missing; scripts/setup installs it";
    }
    GTEST_SKIP() << "cmark-gfm is missing (scripts/setup installs it)";
  }

  // The HTML `cmark-gfm -e table` makes of the file `name` of `dir`.
  std::string render(const ScratchDir& dir, const std::string& name) const {
    const std::string in = (dir.path() / name).string();
    const std::string out = (dir.path() / "RENDERED.HTML").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes straight to a file in the scratch directory, which is
    // emptied first if it is already there. No shell is involved, so paths need no quoting.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers are borrowed from `cmark_` and `in`, which both outlive the call, and the null
    // at the end marks where the arguments stop.
    const char* const argv[] = {cmark_.c_str(), "-e", "table", in.c_str(), nullptr};
    pid_t pid = -1;
    // Returns an error number directly instead of setting `errno`. The cast is there because the
    // parameter type lacks the inner `const`; the strings are not changed.
    const int spawned = ::posix_spawn(&pid, cmark_.c_str(), &actions, nullptr,
                                      const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Failures are returned as text without any tags, so the caller finds no heading and no rows
    // in it and its own comparison fails with this text as the cause.
    if (spawned != 0) return "(cmark-gfm not started)";
    int status = 0;
    // Waiting also makes sure that the HTML is complete before it is read. An exit by signal or
    // with a status other than 0 counts as a failure.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return "(cmark-gfm failed)";
    }
    return dir.get("RENDERED.HTML").value_or("(nothing rendered)");
  }

  // Empty until `SetUp` finds the program. A test body can rely on it, because the set-up fails or
  // skips the test otherwise.
  std::string cmark_;
};

// Kept as a string so that one test can edit a copy of it and another can check that the tool left
// the table's bytes alone.
const std::string example = fixture("EXAMPLE.TBL");

TEST_F(Rendered, ExampleTable) {
  ScratchDir dir;
  dir.put("T.TBL", example);
  const RunResult run =
      run_tool(dir, {.arguments = {"-t", "10", "-o", "R.RPT", "--markdown=M.MD", "T.TBL"}});
  // Stops here on failure, because `M.MD` may then not exist and the checks below would only hide
  // the tool's own message.
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string html = render(dir, "M.MD");
  EXPECT_EQ(between(html, "<h2>", "</h2>"), std::vector<std::string>{"vorndal-filter: T.TBL"});
  EXPECT_EQ(between(html, "<p>", "</p>"),
            std::vector<std::string>{"6 routines, 4 at or above the threshold 10."});
  const std::vector<std::vector<std::string>> rows = body_rows(html);
  // Without a baseline there are four columns, the last being the line in the table. `read_ident`
  // with exactly 10 is listed, so the threshold itself counts; the two routines below it are
  // missing.
  const std::vector<std::vector<std::string>> expected = {
      {"lexer.c", "next_token", "123", "10"},
      {"parser.c", "parse_stmt", "57", "8"},
      {"parser.c", "parse_expr", "14", "6"},
      {"lexer.c", "read_ident", "10", "12"},
  };
  EXPECT_EQ(rows, expected);
}

// Against a baseline whose parse_stmt was higher, parse_expr lower and read_ident named otherwise:
// the worse and the new rows first, then the same and the better.
TEST_F(Rendered, BaselineOrder) {
  ScratchDir dir;
  std::string before = example;
  for (const auto& [now, then] :
       std::map<std::string, std::string>{{"  parse_stmt     57", "  parse_stmt     60"},
                                          {"  parse_expr     14", "  parse_expr     12"},
                                          {"  read_ident     10", "  old_ident      10"}}) {
    // Old and new text have the same length, so the columns of the table do not shift. Should the
    // fixture no longer hold one of these texts, `replace` throws and the test fails instead of
    // comparing two equal tables.
    before.replace(before.find(now), now.size(), then);
  }
  dir.put("BEFORE.TBL", before);
  dir.put("T.TBL", example);
  // This run has to come first, as it writes the `B.JSON` that the second run reads as its
  // baseline.
  ASSERT_EQ(
      run_tool(dir, {.arguments = {"-t10", "-o", "B.RPT", "--json=B.JSON", "BEFORE.TBL"}}).status,
      0);
  const RunResult run = run_tool(
      dir, {.arguments = {"-t10", "-o", "R.RPT", "--baseline=B.JSON", "--markdown=M.MD", "T.TBL"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string html = render(dir, "M.MD");
  EXPECT_EQ(between(html, "<p>", "</p>"),
            std::vector<std::string>{"6 routines, 4 at or above the threshold 10. Against the "
                                     "baseline B.JSON: 1 new, 1 worse, 1 same, 1 better, 1 gone."});
  const std::vector<std::vector<std::string>> rows = body_rows(html);
  // `parse_expr` rose from 12 to 14 and `read_ident` is new with 10, so both stand above
  // `next_token` with 123. `parse_stmt` fell from 60 to 57, and `old_ident` appears only as the 1
  // gone in the sentence.
  EXPECT_EQ(column(rows, 1),
            (std::vector<std::string>{"parse_expr", "read_ident", "next_token", "parse_stmt"}));
  EXPECT_EQ(column(rows, 3), (std::vector<std::string>{"worse", "new", "same", "better"}));
  EXPECT_EQ(column(rows, 4), (std::vector<std::string>{"12", "", "123", "60"}));
}

// Names that look like markup, in the heading and in the cells, stay text: one cell each, no
// element made of them.
TEST_F(Rendered, NamesStayText) {
  ScratchDir dir;
  // The table's own file name holds markup characters too, since the heading shows it. The two
  // rows with 11 tie and keep their table order.
  dir.put("a_b*c<d>.tbl", heading() + source("f<i>&x|y") + row("a|b<b>c", " 12") +
                              row("x*y_z`w", " 11") + row("[l](u)\\", " 11") + "  TOTALS\r\n");
  const RunResult run =
      run_tool(dir, {.arguments = {"-t", "10", "-o", "R.RPT", "--markdown=M.MD", "a_b*c<d>.tbl"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string html = render(dir, "M.MD");
  EXPECT_EQ(between(html, "<h2>", "</h2>"),
            std::vector<std::string>{"vorndal-filter: a_b*c&lt;d&gt;.tbl"});
  const std::vector<std::vector<std::string>> expected = {
      {"f&lt;i&gt;&amp;x|y.c", "a|b&lt;b&gt;c", "12", "3"},
      {"f&lt;i&gt;&amp;x|y.c", "x*y_z`w", "11", "4"},
      {"f&lt;i&gt;&amp;x|y.c", "[l](u)\\", "11", "5"},
  };
  EXPECT_EQ(body_rows(html), expected);
  // A bracket from a name is written `&lt;` in the HTML, so a hit here can only be an element that
  // the renderer made.
  for (const std::string_view element : {"<b>", "<i>", "<em>", "<strong>", "<code>", "<a "}) {
    EXPECT_EQ(html.find(element), std::string::npos) << element;
  }
}

// Every escaping case, each in a cell of its own, renders as the case says.
TEST_F(Rendered, EscapedNames) {
  ScratchDir dir;
  // The table has a single column, and GFM drops cells beyond the header's number. An unescaped
  // pipe would therefore cut the name short and show up as a mismatch.
  std::string markdown = "| Name |\n| --- |\n";
  for (const EscapeCase& c : escape_cases) markdown += "| " + markdown_text(c.name) + " |\n";
  dir.put("M.MD", markdown);
  const std::vector<std::vector<std::string>> rows = body_rows(render(dir, "M.MD"));
  // The loop uses the row number as an index into `escape_cases`, so a missing or extra row must
  // stop the test first.
  ASSERT_EQ(rows.size(), escape_cases.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(escape_cases[i].what);
    EXPECT_EQ(rows[i], std::vector<std::string>{escape_cases[i].html});
  }
}

// The refusals the Markdown summary shares with every output, before any file is made.
TEST(MarkdownSummary, RefusedLikeEveryOutput) {
  // The last case has no `-o`, so the report itself goes to standard output and collides with
  // `--markdown=-`. That refusal also ends with the hint at `--help`, which the two about files do
  // not have.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {.what = "the table",
       .arguments = {"-o", "R.RPT", "--markdown=T.TBL", "T.TBL"},
       .errors = "vorndal-filter: Markdown summary 'T.TBL' is the table itself\n"},
      {.what = "the report's file",
       .arguments = {"-o", "R.RPT", "--markdown=R.RPT", "T.TBL"},
       .errors = "vorndal-filter: Markdown summary 'R.RPT' is the report itself\n"},
      {.what = "standard output, with the report there",
       .arguments = {"--markdown=-", "T.TBL"},
       .errors = "vorndal-filter: the report and the Markdown summary cannot both go to standard "
                 "output\nTry 'vorndal-filter --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so a file left by one refusal cannot show up in the next.
    ScratchDir dir;
    dir.put("T.TBL", example);
    const RunResult run = run_tool(dir, {.arguments = c.arguments});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.errors, c.errors);
    // Compares names and contents together: `R.RPT` must not have been made, and the table must
    // still hold its own bytes even when it was named as the output.
    EXPECT_EQ(dir.files(), (std::map<std::string, std::string>{{"T.TBL", example}}));
  }
}

}  // namespace
}  // namespace vorndal
