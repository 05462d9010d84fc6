// The HTML page's lists: their order, the changes with their rows, every new and worse routine
// listed before the others are cut, the lines under cut lists, and the size of a large page.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/profile.h"
#include "html_page_samples.h"
#include "page_text_reading.h"
#include "report/html_page.h"
#include "support/memory_stream.h"
#include "text/output.h"

namespace vorndal {
namespace {

// Renders sample pages to text and reads their tables back by element id and zero-based column,
// the approach the tests below share. Here column 2 holds the complexity and column 1 the routine
// name. For 5, 9, 5, 12, 9, 0 the 12 of r4 comes first, then the two nines as r2 and r5, the two
// fives as r1 and r3, and r6 with 0 last, so equal routines keep their table order.
TEST(HtmlPage, RoutinesComeFromTheHighestComplexityEqualOnesInTableOrder) {
  EXPECT_EQ(column_of(page_text(example_page()), "routine-table", 2),
            (std::vector<std::string>{"123", "57", "14", "10"}));
  const std::string page = page_text(routines_page({5, 9, 5, 12, 9, 0}));
  EXPECT_EQ(column_of(page, "routine-table", 1),
            (std::vector<std::string>{"r4", "r2", "r5", "r1", "r3", "r6"}));
  // Enough equal ones that a sort which is not stable would show it.
  std::vector<Integer> complexities;
  // Thirty routines share each of the complexities 2, 1 and 0. The expected names take index 2, 5,
  // 8 and so on first, which are r3, r6, r9 because names count from one, then the group of
  // remainder 1 and last that of remainder 0.
  std::vector<std::string> expected;
  for (int i = 0; i < 90; ++i) complexities.push_back(static_cast<Integer>(i % 3));
  for (std::size_t rest : {2, 1, 0}) {
    for (std::size_t i = rest; i < 90; i += 3) expected.push_back(routine_name(i + 1));
  }
  EXPECT_EQ(column_of(page_text(routines_page(complexities)), "routine-table", 1), expected);
  // A row keeps its own columns: the example's table line is the last cell, the columns before.
  const std::string example = page_text(example_page());
  // The rows are string views and own no text, so the page stays in a named string for as long as
  // they are read.
  const std::vector<std::string_view> example_rows = rows(example, "routine-table");
  ASSERT_EQ(example_rows.size(), 4u);
  EXPECT_EQ(cells(example_rows[0]),
            (std::vector<std::string>{"lexer.c", "next_token", "123", "140", "30", "44", "47", "5",
                                      "9", "61", "8", "15", "10"}));
}

TEST(HtmlPage, ChangesGoWithTheirRowsAndGoneRoutinesAreListed) {
  // A page with a comparison has the change in column 3, where the example page above has its
  // first measure after the complexity, 140. Column indexes past 2 therefore depend on which
  // sample is rendered.
  const std::string page = page_text(escaping_page());
  // Sorted by complexity (30, 15, 12, 11), each row keeps its own change.
  EXPECT_EQ(column_of(page, "routine-table", 3),
            (std::vector<std::string>{"worse (was 20)", "same", "new", "better (was 40)"}));
  // Each class sorts by its own key when Change is clicked: new, worse, same, better.
  std::vector<std::string_view> sort_keys;
  // The fourth cell of a row is the change. piece() hands back its delimiters with the text, which
  // is why the expected keys below still carry the attribute's name and the closing bracket.
  for (const std::string_view row : rows(page, "routine-table")) {
    sort_keys.push_back(piece(pieces(row, "<td", "</td>")[3], "data-sort=\"", ">"));
  }
  // The keys fall from 3 for new through 2 for worse and 1 for same to 0 for better, so the words'
  // alphabetical order plays no part. The rows stand by complexity here, which gives 2, 1, 3, 0.
  EXPECT_EQ(sort_keys, (std::vector<std::string_view>{"data-sort=\"2\">", "data-sort=\"1\">",
                                                      "data-sort=\"3\">", "data-sort=\"0\">"}));
  // The sample has one routine of each class, so the five counts are 1 and the id in the message
  // tells which one failed.
  for (const std::string_view id :
       {"count-new", "count-worse", "count-same", "count-better", "count-gone"}) {
    EXPECT_EQ(text_of(page, id), "1") << id;
  }
  const std::vector<std::string_view> gone = rows(page, "gone-table");
  ASSERT_EQ(gone.size(), 1u);
  // The expected cells hold entities where the names have angle brackets: a name that looks like
  // markup has to reach the page as text.
  EXPECT_EQ(cells(gone[0]), (std::vector<std::string>{"&lt;img src=x&gt;.c",
                                                      "&lt;i&gt;gone&lt;/i&gt;", "22", "7"}));
  // A comparison in which nothing is gone still keeps the section; an empty list does not remove
  // it.
  SamplePage none_gone = escaping_page();
  none_gone.gone.clear();
  EXPECT_NE(page_text(none_gone).find("<section id=\"gone\">"), std::string::npos);
}

TEST(HtmlPage, FilesComeByTheirCountAtOrAboveThoseWithNoneLast) {
  SamplePage sample = routines_page({});
  // The counts at or above are 0, 2, 1, 2 and 0. The two files with 2 keep their table order, then
  // comes the one with 1, then the two with none, again in table order, although none_first stands
  // first in the table. A file without an extension is shown without a dot, and a missing highest
  // complexity gives an empty cell, not a zero.
  sample.files = {
      {.line = 1, .file = "none_first", .ext = "c", .routines = 3, .highest = std::nullopt},
      {.line = 5, .file = "two", .ext = "c", .routines = 4, .at_or_above = 2, .highest = 40},
      {.line = 10, .file = "one", .ext = "", .routines = 1, .at_or_above = 1, .highest = 11},
      {.line = 12,
       .file = "two_later",
       .ext = "ada",
       .routines = 2,
       .at_or_above = 2,
       .highest = 12},
      {.line = 15, .file = "empty", .ext = "c", .highest = std::nullopt},
  };
  // The sample has no routine rows, so the sentence about no routine is expected below even though
  // the file rows claim five between them.
  const std::string page = page_text(sample);
  EXPECT_EQ(column_of(page, "file-table", 0),
            (std::vector<std::string>{"two.c", "two_later.ada", "one", "none_first.c", "empty.c"}));
  const std::vector<std::string_view> files = rows(page, "file-table");
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(cells(files[0]), (std::vector<std::string>{"two.c", "4", "2", "40", "5"}));
  EXPECT_EQ(cells(files[4]), (std::vector<std::string>{"empty.c", "0", "0", "", "15"}));
  EXPECT_NE(page.find("No routine is at or above the threshold."), std::string::npos);
}

TEST(HtmlPage, EveryNewAndWorseRoutineIsListedBeforeTheOthersAreCut) {
  // The three complexity ranges do not overlap, and the new routines have the lowest. A cut by
  // complexity alone would drop them first, which is what these cases would reveal.
  struct Case {
    std::string_view what;
    std::size_t same = 0;          // complexities 100 and down to 41, all above the others
    std::size_t new_routines = 0;  // complexities 1..20, the lowest
    std::size_t worse = 0;         // complexities 21..40
    std::size_t listed = 0;
    std::string more{};  // the line under the list, if any
  };
  // The first case sits on the bound: 5000 same fit exactly and no line follows. In the second,
  // 1500 of 6500 same are cut, leaving 5000 + 1000 + 500 = 6500 rows. In the third, 40000 + 10002
  // is 2 over the bound of 50000, and the 2 cut are new because those have the lowest
  // complexities; the 10 same have their own bound and stay, giving 50010.
  const Case cases[] = {
      {.what = "1000 new of 6000, the lowest", .same = 5000, .new_routines = 1000, .listed = 6000},
      {.what = "others cut, new and worse kept",
       .same = 6500,
       .new_routines = 1000,
       .worse = 500,
       .listed = 6500,
       .more = "1500 more routines at or above the threshold are not shown: 0 new, 0 worse, 1500 "
               "same and 0 better. The list holds every new and worse routine, up to 50000, and "
               "the 5000 others with the highest complexity."},
      {.what = "more new and worse than the list holds",
       .same = 10,
       .new_routines = 40000,
       .worse = 10002,
       .listed = 50010,
       .more = "2 more routines at or above the threshold are not shown: 2 new, 0 worse, 0 same "
               "and 0 better. The list holds every new and worse routine, up to 50000, and the "
               "5000 others with the highest complexity."},
  };
  for (const Case& lists : cases) {
    SCOPED_TRACE(lists.what);
    // Interleaved in table order, so that neither kind comes first.
    std::vector<std::pair<Integer, Change>> routines;
    // The longest of the three kinds sets the number of turns, and a kind that has run out is
    // skipped. The first turn of the last case adds 100 as same, 1 as new and 21 as worse.
    const std::size_t most = std::max({lists.same, lists.new_routines, lists.worse});
    for (std::size_t i = 0; i < most; ++i) {
      if (i < lists.same) routines.emplace_back(static_cast<Integer>(100 - i % 60), Change::same);
      if (i < lists.new_routines) {
        routines.emplace_back(static_cast<Integer>(1 + i % 20), Change::new_routine);
      }
      if (i < lists.worse) routines.emplace_back(static_cast<Integer>(21 + i % 20), Change::worse);
    }
    const std::string page = page_text(compared_page(routines));
    const std::vector<std::string> changes = column_of(page, "routine-table", 3);
    ASSERT_EQ(changes.size(), lists.listed);
    // Cells are matched by their beginning because a changed routine's cell goes on with its
    // former complexity, as in "worse (was 20)".
    const auto listed = [&](std::string_view change) {
      return std::count_if(changes.begin(), changes.end(),
                           [&](const std::string& cell) { return cell.starts_with(change); });
    };
    // The gated kinds are all there, up to the bound, with no cut before the others'.
    EXPECT_EQ(static_cast<std::size_t>(listed("new") + listed("worse")),
              std::min(lists.new_routines + lists.worse, page_gated_rows));
    // The others are counted against a bound of their own, so many new and worse routines do not
    // push them out.
    EXPECT_EQ(static_cast<std::size_t>(listed("same")), std::min(lists.same, page_list_rows));
    // One list, each row once, highest first and equal ones in table order.
    std::vector<std::pair<int, int>> order;
    // Negating the complexity lets one ascending order of pairs check both rules: (-30, 7) comes
    // before (-30, 9), and both before (-21, 1). The second number is the table line from the
    // row's last cell, which tells equal routines apart.
    for (const std::string_view row : rows(page, "routine-table")) {
      const std::vector<std::string> cells_of_row = cells(row);
      order.emplace_back(-std::stoi(cells_of_row[2]), std::stoi(cells_of_row.back()));
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Looking at neighbours is enough to find a repeated row because the pairs are sorted, as the
    // line before checks.
    EXPECT_TRUE(std::adjacent_find(order.begin(), order.end()) == order.end());
    if (lists.more.empty()) {
      EXPECT_EQ(page.find("id=\"routines-more\""), std::string::npos);
    } else {
      EXPECT_EQ(text_of(page, "routines-more"), lists.more);
    }
  }
}

TEST(HtmlPage, CharactersThatWouldNotShowAsThemselvesShowAsEscapes) {
  struct Case {
    std::string_view what;
    std::string name;
    std::string shown;
  };
  // A name with a NUL is built with its length, since a plain literal would end at that byte.
  // Literals are split after \xAE and \x9F because a following c, d or e would be read as more hex
  // digits. Two neighbours mark an edge: U+202A is escaped, while U+2029, one below it, passes
  // unchanged. A lone \xE9 is not valid UTF-8 and is taken as Latin-1, so it comes out as the two
  // bytes C3 A9.
  const Case cases[] = {
      {.what = "NUL",
       .name = std::string("r\0oot", 5),
       .shown = R"(r<span class="esc">\x00</span>oot)"},
      {.what = "ESC and DEL",
       .name = "\x1b[31m\x7f",
       .shown = R"(<span class="esc">\x1b</span>[31m<span class="esc">\x7f</span>)"},
      {.what = "tab", .name = "a\tb", .shown = R"(a<span class="esc">\x09</span>b)"},
      {.what = "right-to-left override in UTF-8",
       .name = "ab\xE2\x80\xAE"
               "cd",
       .shown = R"(ab<span class="esc">\u202e</span>cd)"},
      {.what = "embedding and isolates",
       .name = "\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9",
       .shown = R"(<span class="esc">\u202a</span><span class="esc">\u2066</span>)"
                R"(<span class="esc">\u2069</span>)"},
      {.what = "C1 in UTF-8", .name = "x\xC2\x9B", .shown = R"(x<span class="esc">\x9b</span>)"},
      {.what = "C1 in Latin-1",
       .name = "caf\xE9\x85",
       .shown = "caf\xC3\xA9"
                R"(<span class="esc">\x85</span>)"},
      {.what = "other characters as they are",
       .name = "gr\xC3\xB6\xC3\x9F"
               "e\xE2\x80\xA9",
       .shown = "gr\xC3\xB6\xC3\x9F"
                "e\xE2\x80\xA9"},
  };
  for (const Case& name : cases) {
    SCOPED_TRACE(name.what);
    // The same name goes into three places, the heading, the routine's row and the file's row, so
    // an escape missing from one of them is noticed. The file cell adds the sample's extension
    // after the escaped name.
    SamplePage sample = routines_page({12});
    sample.table_name = name.name;
    sample.routines[0].routine = name.name;
    sample.files[0].file = name.name;
    const std::string page = page_text(sample);
    EXPECT_EQ(column_of(page, "routine-table", 1), std::vector<std::string>{name.shown});
    EXPECT_EQ(column_of(page, "file-table", 0), std::vector<std::string>{name.shown + ".c"});
    EXPECT_NE(page.find("<span id=\"table-name\">" + name.shown + "</span>"), std::string::npos);
  }
  // In the page's title, where no markup may stand, the escapes are plain text.
  SamplePage sample = routines_page({12});
  sample.table_name = std::string("r\0oot", 5);
  EXPECT_NE(page_text(sample).find(R"(<title>Complexity of r\x00oot at threshold 0</title>)"),
            std::string::npos);
}

TEST(HtmlPage, LongListsAreCutToTheFirstRowsWithALineSayingHowManyMore) {
  struct Case {
    std::size_t routines;  // five to a file, and as many gone
    std::string more;      // the routine list's line, if any
    std::string files_more;
    std::string gone_more;
  };
  // Files are a fifth of the routines, so their list is cut later: 5001 routines need 1001 files,
  // which fit, while 25005 need 5001, one too many. The 5001 case also covers the singular
  // wording.
  const Case cases[] = {
      {.routines = 5000, .more = "", .files_more = "", .gone_more = ""},
      {.routines = 5001,
       .more = "1 more routine at or above the threshold is not shown",
       .files_more = "",
       .gone_more = "1 more gone routine is not shown: the list holds the 5000 with the highest "
                    "complexity in the baseline."},
      {.routines = 25005,
       .more = "20005 more routines at or above the threshold are not shown",
       .files_more = "1 more file is not shown, with 5 routines at or above the threshold among "
                     "them: the list holds the 5000 with the most.",
       .gone_more = "20005 more gone routines are not shown: the list holds the 5000 with the "
                    "highest complexity in the baseline."},
      // Of 8000 files, five routines each, the 3000 left out hold 15000 routines at or above.
      {.routines = 40000,
       .more = "35000 more routines at or above the threshold are not shown",
       .files_more = "3000 more files are not shown, with 15000 routines at or above the threshold "
                     "among them: the list holds the 5000 with the most.",
       .gone_more = "35000 more gone routines are not shown: the list holds the 5000 with the "
                    "highest complexity in the baseline."},
  };
  for (const Case& cut : cases) {
    SCOPED_TRACE(cut.routines);
    const SamplePage sample = large_page(cut.routines);
    const std::string page = page_text(sample);
    const std::vector<std::string> shown = column_of(page, "routine-table", 2);
    // The bound is page_list_rows alone. A page with new or worse routines may list more, as the
    // 6500 rows in the test of those show.
    ASSERT_EQ(shown.size(), std::min<std::size_t>(cut.routines, page_list_rows));
    // The highest are shown: the least of them is at least the greatest of the others.
    std::vector<Integer> all;
    for (const RoutineRecord& row : sample.routines) all.push_back(row.complexity);
    // Sorted downwards, the complexities give the expected ends of the list: with 5001 routines
    // the last row shown must equal all[4999], the 5000th highest.
    std::stable_sort(all.begin(), all.end(), std::greater<>());
    EXPECT_EQ(shown.front(), std::to_string(all.front()));
    EXPECT_EQ(shown.back(), std::to_string(all[shown.size() - 1]));
    // The cells are compared as numbers, since as text "9" would rank above "10". The strict
    // comparison lets equal neighbours pass.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
      return std::stoi(a) > std::stoi(b);
    }));
    // No list may have such a line here, so a case with an empty routine line must also expect
    // none for files and gone routines.
    if (cut.more.empty()) {
      EXPECT_EQ(page.find("class=\"more\""), std::string::npos);
    } else {
      // The routine line is matched in part, while the lines for files and gone routines below are
      // compared whole.
      EXPECT_NE(text_of(page, "routines-more").find(cut.more), std::string::npos)
          << text_of(page, "routines-more");
    }
    if (!cut.files_more.empty()) {
      EXPECT_EQ(text_of(page, "files-more"), cut.files_more);
    }
    if (!cut.gone_more.empty()) {
      EXPECT_EQ(text_of(page, "gone-more"), cut.gone_more);
    }
    // Each list holds the first rows of its order, equal ones in the order told.
    const auto first_rows = [](const auto& all, auto key, auto name) {
      // Works out the expected names from the sample's records, not from the page. It orders
      // indexes and leaves the records where they are; the stable sort keeps equal keys in table
      // order. Its parameter all is the list passed in and hides the complexities of the same name
      // above.
      std::vector<std::size_t> order(all.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return key(all[a]) > key(all[b]); });
      std::vector<std::string> names;
      // The cut comes after the sort; taken before it, the result would be the first 5000 of the
      // table instead of the highest.
      for (std::size_t i = 0; i < std::min(order.size(), page_list_rows); ++i) {
        names.push_back(name(all[order[i]]));
      }
      return names;
    };
    // Generic lambdas, because routines and gone routines are both read through them.
    const auto complexity = [](const auto& row) { return row.complexity; };
    const auto routine = [](const auto& row) { return row.routine; };
    EXPECT_EQ(column_of(page, "routine-table", 1),
              first_rows(sample.routines, complexity, routine));
    EXPECT_EQ(column_of(page, "gone-table", 1), first_rows(sample.gone, complexity, routine));
    // The name is joined with a dot whatever the extension, so the sample's files need one: the
    // page leaves the dot out when it is empty.
    EXPECT_EQ(column_of(page, "file-table", 0),
              first_rows(
                  sample.files, [](const SourceFileRecord& file) { return file.at_or_above; },
                  [](const SourceFileRecord& file) { return file.file + "." + file.ext; }));
    // The head and the chart count all.
    EXPECT_EQ(text_of(page, "routine-count"), std::to_string(cut.routines));
    // Summing the twelve bars shows that the cut rows are still charted: 40000 routines give 40000
    // here with 5000 listed.
    std::uint64_t charted = 0;
    for (const std::string_view bar : pieces(piece(page, "<svg", "</svg>"), "<g class", "</g>")) {
      // The piece found is like ">812<": substr drops the bracket in front, and stoull stops by
      // itself at the one behind.
      charted += std::stoull(
          std::string(piece(piece(bar, "<text class=\"count\"", "</text>"), ">", "<").substr(1)));
    }
    EXPECT_EQ(charted, cut.routines);
  }
}

// The size holds because the lists are cut. With three lists of 5000 rows, 10,000,000 bytes leave
// about 660 a row, so wider rows or a higher row bound count against this limit. The head must
// still report the full 40000.
TEST(HtmlPage, PageOfFortyThousandRoutinesAtThresholdZeroStaysUnderTenMegabytes) {
  const std::string page = page_text(large_page(40000));
  EXPECT_LT(page.size(), 10'000'000u);
  EXPECT_EQ(text_of(page, "at-or-above"), "40000");
}

}  // namespace
}  // namespace vorndal
