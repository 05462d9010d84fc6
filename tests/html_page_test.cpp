// The HTML page, written by its findings sink from what it is told: names shown as text whatever
// they hold, nothing fetched from elsewhere, the profile's twelve bars, the order of the lists and
// their cut, and the size of a large table's page.

#include "report/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "html_page_samples.h"
#include "support/memory_stream.h"
#include "text/output.h"

namespace vorndal {
namespace {

// Each piece of `text` from an `open` to the next `close`, both included.
std::vector<std::string_view> pieces(std::string_view text, std::string_view open,
                                     std::string_view close) {
  std::vector<std::string_view> found;
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
    const std::size_t end = text.find(close, at);
    if (end == std::string_view::npos) break;
    found.push_back(text.substr(at, end + close.size() - at));
    at = end + close.size();
  }
  return found;
}

// The first piece of `text` from `open` to `close`, or nothing.
std::string_view piece(std::string_view text, std::string_view open, std::string_view close) {
  const std::vector<std::string_view> found = pieces(text, open, close);
  return found.empty() ? std::string_view() : found.front();
}

// The contents of the cells of a table row.
std::vector<std::string> cells(std::string_view row) {
  std::vector<std::string> contents;
  for (const std::string_view cell : pieces(row, "<td", "</td>")) {
    const std::size_t start = cell.find('>') + 1;
    contents.emplace_back(cell.substr(start, cell.size() - start - 5));
  }
  return contents;
}

// The body rows of the table with the id `table`.
std::vector<std::string_view> rows(std::string_view page, std::string_view table) {
  const std::string open = "<table class=\"sortable\" id=\"" + std::string(table) + "\">";
  return pieces(piece(page, open, "</table>"), "<tr data-line", "</tr>");
}

// The cells of column `column` of the table with the id `table`, row by row.
std::vector<std::string> column_of(std::string_view page, std::string_view table,
                                   std::size_t column) {
  std::vector<std::string> column_cells;
  for (const std::string_view row : rows(page, table)) column_cells.push_back(cells(row)[column]);
  return column_cells;
}

// The text of the element with the id `id` (an element without elements inside).
std::string text_of(std::string_view page, std::string_view id) {
  const std::string open = "id=\"" + std::string(id) + "\">";
  const std::size_t start = page.find(open);
  if (start == std::string_view::npos) return "(no element " + std::string(id) + ")";
  const std::size_t from = start + open.size();
  return std::string(page.substr(from, page.find('<', from) - from));
}

// The name routines_page gives the routine on line `line`.
std::string routine_name(std::size_t line) {
  std::string name = std::to_string(line);
  name.insert(name.begin(), 'r');
  return name;
}

// A page of one file whose routines have the given complexities, in table order from line 1.
SamplePage routines_page(const std::vector<Integer>& complexities) {
  SamplePage page{.table_name = "t.tbl", .threshold = 0};
  page.files = {{.line = 0, .file = "f", .ext = "c", .highest = std::nullopt}};
  for (const Integer complexity : complexities) {
    page.routines.push_back({.line = page.routines.size() + 1,
                             .file = "f",
                             .ext = "c",
                             .routine = routine_name(page.routines.size() + 1),
                             .complexity = complexity});
  }
  page.at_or_above = page.routines.size();
  return page;
}

TEST(HtmlPage, NamesThatLookLikeMarkupShowAsTheirCharacters) {
  const std::string page = page_text(escaping_page());
  struct Case {
    std::string_view name;
    std::string_view shown;
    bool name_absent = true;  // the name's bytes stand nowhere in the page
  };
  const Case cases[] = {
      {.name = "a&b<c>.tbl", .shown = "a&amp;b&lt;c&gt;.tbl"},
      {.name = "<b>bold</b>", .shown = "&lt;b&gt;bold&lt;/b&gt;"},
      // The page's own script ends so; the name does not (one end, below).
      {.name = "</script>", .shown = "&lt;/script&gt;", .name_absent = false},
      {.name = "<img src=x>", .shown = "&lt;img src=x&gt;.c"},
      {.name = "\"it's\"", .shown = "&quot;it&#39;s&quot;"},
      // Its bytes are also the start of the table's escaped name.
      {.name = "a&amp;b", .shown = "a&amp;amp;b", .name_absent = false},
      {.name = "base<1>.json", .shown = "base&lt;1&gt;.json"},
      {.name = "<i>gone</i>", .shown = "&lt;i&gt;gone&lt;/i&gt;"},
  };
  for (const Case& name : cases) {
    SCOPED_TRACE(name.name);
    EXPECT_NE(page.find(name.shown), std::string::npos);
    if (name.name_absent) {
      EXPECT_EQ(page.find(name.name), std::string::npos);
    }
  }
  // The page's own markup is all there is: one script, and no element a name would have made.
  EXPECT_EQ(pieces(page, "<script", ">").size(), 1u);
  EXPECT_EQ(pieces(page, "</script", ">").size(), 1u);
  for (const std::string_view element : {"<b>", "<i>", "<img", "<b ", "<i "}) {
    EXPECT_EQ(page.find(element), std::string::npos) << element;
  }
  // The table's name in the title and the head, the baseline's in the head.
  EXPECT_NE(page.find("<title>Complexity of a&amp;b&lt;c&gt;.tbl at threshold 10</title>"),
            std::string::npos);
  EXPECT_EQ(text_of(page, "table-name"), "a&amp;b&lt;c&gt;.tbl");
  EXPECT_EQ(text_of(page, "baseline"), "base&lt;1&gt;.json");
}

TEST(HtmlPage, NamesThatAreNotUtf8AreReadAsLatin1) {
  struct Case {
    std::string_view what;
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {.what = "Latin-1", .name = "m\xFCller", .shown = "m\xC3\xBCller"},
      {.what = "UTF-8 as it is",
       .name = "gr\xC3\xB6\xC3\x9F"
               "e",
       .shown = "gr\xC3\xB6\xC3\x9F"
                "e"},
      {.what = "UTF-8 and a stray byte: all Latin-1",
       .name = "\xC3\xB6\xFC",
       .shown = "\xC3\x83\xC2\xB6\xC3\xBC"},
      {.what = "overlong form", .name = "\xC0\xBC", .shown = "\xC3\x80\xC2\xBC"},
      {.what = "surrogate", .name = "\xED\xA0\x80", .shown = "\xC3\xAD\xC2\xA0\xC2\x80"},
      {.what = "cut sequence", .name = "x\xE2\x82", .shown = "x\xC3\xA2\xC2\x82"},
      {.what = "Latin-1 and markup", .name = "caf\xE9<&>", .shown = "caf\xC3\xA9&lt;&amp;&gt;"},
      {.what = "an apostrophe alone", .name = "it's", .shown = "it&#39;s"},
  };
  for (const Case& name : cases) {
    SCOPED_TRACE(name.what);
    SamplePage sample = routines_page({12});
    sample.table_name = name.name;
    sample.routines[0].routine = name.name;
    sample.files[0].file = name.name;
    const std::string page = page_text(sample);
    EXPECT_EQ(text_of(page, "table-name"), name.shown);
    EXPECT_EQ(column_of(page, "routine-table", 1), std::vector<std::string>{name.shown});
    EXPECT_EQ(column_of(page, "file-table", 0), std::vector<std::string>{name.shown + ".c"});
  }
}

TEST(HtmlPage, LoadsNothingFromElsewhere) {
  for (const SamplePage& sample : {example_page(), escaping_page(), large_page(6000)}) {
    const std::string page = page_text(sample);
    SCOPED_TRACE(sample.table_name);
    // Names are escaped, so every '<' outside the script opens markup; look at each tag's
    // attributes.
    const std::string_view markup = std::string_view(page).substr(0, page.find("<script>"));
    for (const std::string_view tag : pieces(markup, "<", ">")) {
      for (const std::string_view attribute :
           {" src=", " href=", " srcset=", " action=", " poster=", " data=", ":href="}) {
        const std::size_t at = tag.find(attribute);
        if (at == std::string_view::npos) continue;
        EXPECT_TRUE(attribute == " href=" && tag.substr(at + attribute.size(), 2) == "\"#") << tag;
      }
      for (const std::string_view element :
           {"<link", "<img", "<iframe", "<object", "<embed", "<image", "<use", "<source"}) {
        EXPECT_FALSE(tag.starts_with(element)) << tag;
      }
    }
    const std::string_view style = piece(page, "<style>", "</style>");
    EXPECT_FALSE(style.empty());
    EXPECT_EQ(style.find("url("), std::string_view::npos);
    EXPECT_EQ(style.find("@import"), std::string_view::npos);
    // The SVG's namespace is the one address the page holds.
    EXPECT_EQ(pieces(page, "://", "/").size(), 1u);
    EXPECT_NE(page.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_EQ(piece(page, "<script>", "</script>").find("fetch"), std::string_view::npos);
  }
}

// The values of every attribute `attribute` ("id", "href") in `page`.
std::vector<std::string_view> values_of(std::string_view page, std::string_view attribute) {
  const std::string open = " " + std::string(attribute) + "=\"";
  std::vector<std::string_view> values;
  for (std::size_t at = page.find(open); at != std::string_view::npos; at = page.find(open, at)) {
    at += open.size();
    values.push_back(page.substr(at, page.find('"', at) - at));
  }
  return values;
}

// An id names one element, so that each link of the page's navigation leads to its own section.
TEST(HtmlPage, IdsAreUniqueAndEachLinkLeadsToItsSection) {
  for (const SamplePage& sample : {example_page(), escaping_page()}) {
    const std::string page = page_text(sample);
    SCOPED_TRACE(sample.table_name);
    std::vector<std::string_view> ids = values_of(page, "id");
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    EXPECT_TRUE(twice == ids.end()) << "the id " << *twice << " given twice";
    const std::vector<std::string_view> links = values_of(page, "href");
    EXPECT_FALSE(links.empty());
    for (const std::string_view link : links) {
      EXPECT_NE(page.find("<section id=\"" + std::string(link.substr(1)) + "\">"),
                std::string::npos)
          << link;
    }
  }
}

TEST(HtmlPage, HeadTellsTheRunsFigures) {
  const std::string page = page_text(example_page());
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
  EXPECT_EQ(page.find('\r'), std::string::npos);
  EXPECT_EQ(text_of(page, "table-name"), "EXAMPLE.TBL");
  EXPECT_EQ(text_of(page, "threshold"), "10");
  EXPECT_EQ(text_of(page, "language"), "C");
  EXPECT_EQ(text_of(page, "routine-count"), "6");
  EXPECT_EQ(text_of(page, "at-or-above"), "4");
  // Without a baseline, nothing of a comparison.
  for (const std::string_view absent : {"id=\"comparison\"", "id=\"gone\"", "#gone", "Change"}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  SamplePage ada = example_page();
  ada.language = SourceLanguage::ada;
  EXPECT_EQ(text_of(page_text(ada), "language"), "Ada");
}

TEST(HtmlPage, ChartHasTwelveBarsWithTheirRangesAndCounts) {
  const std::string page = page_text(example_page());
  const std::string_view svg = piece(page, "<svg", "</svg>");
  EXPECT_NE(svg.find("role=\"img\""), std::string_view::npos);
  EXPECT_NE(svg.find("<title id=\"profile-title\">Complexity profile: 6 routines by complexity "
                     "range</title>"),
            std::string_view::npos);
  const std::vector<std::string_view> bars = pieces(svg, "<g class=\"bar", "</g>");
  const std::string_view titles[] = {
      "1..5: 1 routine",    "6..10: 2 routines",  "11..15: 1 routine",  "16..20: 0 routines",
      "21..25: 0 routines", "26..30: 0 routines", "31..35: 0 routines", "36..40: 0 routines",
      "41..45: 0 routines", "46..50: 0 routines", "51..100: 1 routine", "101..: 1 routine",
  };
  const std::string_view labels[] = {"1..5",   "6..10",  "11..15", "16..20", "21..25",  "26..30",
                                     "31..35", "36..40", "41..45", "46..50", "51..100", "101.."};
  const std::string_view counts[] = {"1", "2", "1", "0", "0", "0", "0", "0", "0", "0", "1", "1"};
  ASSERT_EQ(bars.size(), 12u);
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    SCOPED_TRACE(titles[bar]);
    EXPECT_EQ(piece(bars[bar], "<title>", "</title>"),
              "<title>" + std::string(titles[bar]) + "</title>");
    EXPECT_NE(bars[bar].find("class=\"count\""), std::string_view::npos);
    EXPECT_EQ(piece(piece(bars[bar], "<text class=\"count\"", "</text>"), ">", "<"),
              ">" + std::string(counts[bar]) + "<");
    EXPECT_EQ(piece(piece(bars[bar], "<text class=\"range\"", "</text>"), ">", "<"),
              ">" + std::string(labels[bar]) + "<");
  }
  // A bar's height is its share of the tallest's, rounded; one without routines has none, and one
  // of a few beside a very tall one keeps a height that shows.
  struct Height {
    std::array<std::uint64_t, 12> ranges;
    std::size_t bar;
    std::string_view height;
  };
  const Height heights[] = {
      {.ranges = {1, 2, 1}, .bar = 1, .height = "170"},
      {.ranges = {1, 2, 1}, .bar = 0, .height = "85"},
      {.ranges = {1, 2, 1}, .bar = 3, .height = "0"},
      {.ranges = {1, 3}, .bar = 0, .height = "57"},   // 56.67
      {.ranges = {2, 3}, .bar = 0, .height = "113"},  // 113.33
      {.ranges = {1, 10000}, .bar = 0, .height = "2"},
  };
  for (const Height& height : heights) {
    SCOPED_TRACE(height.height);
    SamplePage sample = example_page();
    sample.ranges = height.ranges;
    const std::string charted_page = page_text(sample);
    const std::vector<std::string_view> charted =
        pieces(piece(charted_page, "<svg", "</svg>"), "<g class=\"bar", "</g>");
    ASSERT_EQ(charted.size(), 12u);
    EXPECT_EQ(piece(charted[height.bar], " height=\"", "\"/>"),
              " height=\"" + std::string(height.height) + "\"/>");
  }
}

TEST(HtmlPage, ChartMarksTheRangesFromTheThresholdsRangeUpByColourAndMarker) {
  struct Case {
    Integer threshold;
    std::size_t first_marked;
    // The threshold's label, on the side of its line where the chart has room.
    std::string_view label;
  };
  const Case cases[] = {
      {.threshold = 0, .first_marked = 0, .label = R"(x="24" style="text-anchor:start")"},
      {.threshold = 1, .first_marked = 0, .label = R"(x="24" style="text-anchor:start")"},
      {.threshold = 5, .first_marked = 0, .label = R"(x="24" style="text-anchor:start")"},
      {.threshold = 6, .first_marked = 1, .label = R"(x="84" style="text-anchor:start")"},
      {.threshold = 10, .first_marked = 1, .label = R"(x="84" style="text-anchor:start")"},
      {.threshold = 11, .first_marked = 2, .label = R"(x="144" style="text-anchor:start")"},
      {.threshold = 30, .first_marked = 5, .label = R"(x="324" style="text-anchor:start")"},
      {.threshold = 31, .first_marked = 6, .label = R"(x="376" style="text-anchor:end")"},
      {.threshold = 50, .first_marked = 9, .label = R"(x="556" style="text-anchor:end")"},
      {.threshold = 51, .first_marked = 10, .label = R"(x="616" style="text-anchor:end")"},
      {.threshold = 100, .first_marked = 10, .label = R"(x="616" style="text-anchor:end")"},
      {.threshold = 101, .first_marked = 11, .label = R"(x="676" style="text-anchor:end")"},
      {.threshold = 32767, .first_marked = 11, .label = R"(x="676" style="text-anchor:end")"},
  };
  for (const Case& marking : cases) {
    SCOPED_TRACE(marking.threshold);
    SamplePage sample = example_page();
    sample.threshold = marking.threshold;
    const std::string page = page_text(sample);
    EXPECT_EQ(piece(page, "<text class=\"limit-label\"", ">"),
              "<text class=\"limit-label\" y=\"16\" " + std::string(marking.label) + ">");
    const std::vector<std::string_view> bars =
        pieces(piece(page, "<svg", "</svg>"), "<g class=\"bar", "</g>");
    ASSERT_EQ(bars.size(), 12u);
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
      const bool marked = bar >= marking.first_marked;
      EXPECT_EQ(bars[bar].starts_with("<g class=\"bar hot\">"), marked) << bar;
      EXPECT_EQ(bars[bar].find("class=\"marker\"") != std::string_view::npos, marked) << bar;
    }
  }
}

TEST(HtmlPage, RoutinesComeFromTheHighestComplexityEqualOnesInTableOrder) {
  EXPECT_EQ(column_of(page_text(example_page()), "routine-table", 2),
            (std::vector<std::string>{"123", "57", "14", "10"}));
  const std::string page = page_text(routines_page({5, 9, 5, 12, 9, 0}));
  EXPECT_EQ(column_of(page, "routine-table", 1),
            (std::vector<std::string>{"r4", "r2", "r5", "r1", "r3", "r6"}));
  // Enough equal ones that a sort which is not stable would show it.
  std::vector<Integer> complexities;
  std::vector<std::string> expected;
  for (int i = 0; i < 90; ++i) complexities.push_back(static_cast<Integer>(i % 3));
  for (std::size_t rest : {2, 1, 0}) {
    for (std::size_t i = rest; i < 90; i += 3) expected.push_back(routine_name(i + 1));
  }
  EXPECT_EQ(column_of(page_text(routines_page(complexities)), "routine-table", 1), expected);
  // A row keeps its own columns: the example's table line is the last cell, the columns before.
  const std::string example = page_text(example_page());
  const std::vector<std::string_view> example_rows = rows(example, "routine-table");
  ASSERT_EQ(example_rows.size(), 4u);
  EXPECT_EQ(cells(example_rows[0]),
            (std::vector<std::string>{"lexer.c", "next_token", "123", "140", "30", "44", "47", "5",
                                      "9", "61", "8", "15", "10"}));
}

TEST(HtmlPage, ChangesGoWithTheirRowsAndGoneRoutinesAreListed) {
  const std::string page = page_text(escaping_page());
  // Sorted by complexity (30, 15, 12, 11), each row keeps its own change.
  EXPECT_EQ(column_of(page, "routine-table", 3),
            (std::vector<std::string>{"worse (was 20)", "same", "new", "better (was 40)"}));
  // Each class sorts by its own key when Change is clicked: new, worse, same, better.
  std::vector<std::string_view> sort_keys;
  for (const std::string_view row : rows(page, "routine-table")) {
    sort_keys.push_back(piece(pieces(row, "<td", "</td>")[3], "data-sort=\"", ">"));
  }
  EXPECT_EQ(sort_keys, (std::vector<std::string_view>{"data-sort=\"2\">", "data-sort=\"1\">",
                                                      "data-sort=\"3\">", "data-sort=\"0\">"}));
  for (const std::string_view id :
       {"count-new", "count-worse", "count-same", "count-better", "count-gone"}) {
    EXPECT_EQ(text_of(page, id), "1") << id;
  }
  const std::vector<std::string_view> gone = rows(page, "gone-table");
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(cells(gone[0]), (std::vector<std::string>{"&lt;img src=x&gt;.c",
                                                      "&lt;i&gt;gone&lt;/i&gt;", "22", "7"}));
  SamplePage none_gone = escaping_page();
  none_gone.gone.clear();
  EXPECT_NE(page_text(none_gone).find("<section id=\"gone\">"), std::string::npos);
}

TEST(HtmlPage, FilesComeByTheirCountAtOrAboveThoseWithNoneLast) {
  SamplePage sample = routines_page({});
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
  const std::string page = page_text(sample);
  EXPECT_EQ(column_of(page, "file-table", 0),
            (std::vector<std::string>{"two.c", "two_later.ada", "one", "none_first.c", "empty.c"}));
  const std::vector<std::string_view> files = rows(page, "file-table");
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(cells(files[0]), (std::vector<std::string>{"two.c", "4", "2", "40", "5"}));
  EXPECT_EQ(cells(files[4]), (std::vector<std::string>{"empty.c", "0", "0", "", "15"}));
  EXPECT_NE(page.find("No routine is at or above the threshold."), std::string::npos);
}

TEST(HtmlPage, LongListsAreCutToTheFirstRowsWithALineSayingHowManyMore) {
  struct Case {
    std::size_t routines;  // five to a file, and as many gone
    std::string more;      // the routine list's line, if any
    std::string files_more;
    std::string gone_more;
  };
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
    ASSERT_EQ(shown.size(), std::min<std::size_t>(cut.routines, page_list_rows));
    // The highest are shown: the least of them is at least the greatest of the others.
    std::vector<Integer> all;
    for (const RoutineRecord& row : sample.routines) all.push_back(row.complexity);
    std::stable_sort(all.begin(), all.end(), std::greater<>());
    EXPECT_EQ(shown.front(), std::to_string(all.front()));
    EXPECT_EQ(shown.back(), std::to_string(all[shown.size() - 1]));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
      return std::stoi(a) > std::stoi(b);
    }));
    if (cut.more.empty()) {
      EXPECT_EQ(page.find("class=\"more\""), std::string::npos);
    } else {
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
      std::vector<std::size_t> order(all.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return key(all[a]) > key(all[b]); });
      std::vector<std::string> names;
      for (std::size_t i = 0; i < std::min(order.size(), page_list_rows); ++i) {
        names.push_back(name(all[order[i]]));
      }
      return names;
    };
    const auto complexity = [](const auto& row) { return row.complexity; };
    const auto routine = [](const auto& row) { return row.routine; };
    EXPECT_EQ(column_of(page, "routine-table", 1),
              first_rows(sample.routines, complexity, routine));
    EXPECT_EQ(column_of(page, "gone-table", 1), first_rows(sample.gone, complexity, routine));
    EXPECT_EQ(column_of(page, "file-table", 0),
              first_rows(
                  sample.files, [](const SourceFileRecord& file) { return file.at_or_above; },
                  [](const SourceFileRecord& file) { return file.file + "." + file.ext; }));
    // The head and the chart count all.
    EXPECT_EQ(text_of(page, "routine-count"), std::to_string(cut.routines));
    std::uint64_t charted = 0;
    for (const std::string_view bar : pieces(piece(page, "<svg", "</svg>"), "<g class", "</g>")) {
      charted += std::stoull(
          std::string(piece(piece(bar, "<text class=\"count\"", "</text>"), ">", "<").substr(1)));
    }
    EXPECT_EQ(charted, cut.routines);
  }
}

TEST(HtmlPage, PageOfFortyThousandRoutinesAtThresholdZeroStaysUnderTenMegabytes) {
  const std::string page = page_text(large_page(40000));
  EXPECT_LT(page.size(), 10'000'000u);
  EXPECT_EQ(text_of(page, "at-or-above"), "40000");
}

TEST(HtmlPage, RowToldWithoutItsComparisonIsRefusedBeforeWriting) {
  SamplePage sample = escaping_page();
  sample.rows.pop_back();
  StringSink sink;
  {
    Output out(sink, 0);
    EXPECT_THROW(tell_page(out, sample), std::invalid_argument);
  }
  EXPECT_EQ(sink.text, "");
}

}  // namespace
}  // namespace vorndal
