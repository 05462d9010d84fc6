// The HTML page's chart: the profile's twelve bars, their heights, and the routines at or above the
// threshold told apart within them, with the threshold's line where it falls.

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

// The height of a bar: that of its parts together.
int bar_height(std::string_view bar) {
  int height = 0;
  for (const std::string_view rect : pieces(bar, "<rect", "/>")) {
    height += std::stoi(std::string(piece(rect, " height=\"", "\"/>").substr(9)));
  }
  return height;
}

TEST(HtmlPage, ChartHasTwelveBarsWithTheirRangesAndCounts) {
  const std::string page = page_text(example_page());
  const std::string_view svg = piece(page, "<svg", "</svg>");
  EXPECT_NE(svg.find("role=\"img\""), std::string_view::npos);
  EXPECT_NE(svg.find("<title id=\"profile-title\">Complexity profile: 6 routines by complexity "
                     "range</title>"),
            std::string_view::npos);
  const std::vector<std::string_view> bars = pieces(svg, "<g class=\"bar", "</g>");
  // The example's routines at or above 10 are 10, 14, 57 and 123.
  const std::string_view titles[] = {
      "1..5: 1 routine",
      "6..10: 2 routines, 1 at or above 10",
      "11..15: 1 routine, 1 at or above 10",
      "16..20: 0 routines",
      "21..25: 0 routines",
      "26..30: 0 routines",
      "31..35: 0 routines",
      "36..40: 0 routines",
      "41..45: 0 routines",
      "46..50: 0 routines",
      "51..100: 1 routine, 1 at or above 10",
      "101..: 1 routine, 1 at or above 10",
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
              std::string(">").append(counts[bar]).append("<"));
    EXPECT_EQ(piece(piece(bars[bar], "<text class=\"range\"", "</text>"), ">", "<"),
              std::string(">").append(labels[bar]).append("<"));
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
    EXPECT_EQ(bar_height(charted[height.bar]), std::stoi(std::string(height.height)));
  }
}

TEST(HtmlPage, ChartTellsApartTheRoutinesAtOrAboveTheThresholdAndWhereItFalls) {
  // Routines in five ranges; a run at threshold T is told those at or above it.
  const std::vector<Integer> all = {3, 8, 10, 12, 47, 60, 150, 150};
  struct Case {
    Integer threshold;
    // The threshold's line and its label, on the side of it where the chart has room: the line
    // stands where the threshold falls within its range's bar, 40 units wide from 30 + 60 a range.
    std::string_view limit;
    std::string_view label;
  };
  const Case cases[] = {
      {.threshold = 0, .limit = "30", .label = R"(x="34" style="text-anchor:start")"},
      {.threshold = 1, .limit = "30", .label = R"(x="34" style="text-anchor:start")"},
      {.threshold = 5, .limit = "62", .label = R"(x="66" style="text-anchor:start")"},
      {.threshold = 6, .limit = "90", .label = R"(x="94" style="text-anchor:start")"},
      {.threshold = 9, .limit = "114", .label = R"(x="118" style="text-anchor:start")"},
      {.threshold = 10, .limit = "122", .label = R"(x="126" style="text-anchor:start")"},
      {.threshold = 11, .limit = "150", .label = R"(x="154" style="text-anchor:start")"},
      {.threshold = 30, .limit = "362", .label = R"(x="366" style="text-anchor:start")"},
      {.threshold = 31, .limit = "390", .label = R"(x="386" style="text-anchor:end")"},
      {.threshold = 48, .limit = "586", .label = R"(x="582" style="text-anchor:end")"},
      {.threshold = 51, .limit = "630", .label = R"(x="626" style="text-anchor:end")"},
      {.threshold = 100, .limit = "669", .label = R"(x="665" style="text-anchor:end")"},
      {.threshold = 101, .limit = "690", .label = R"(x="686" style="text-anchor:end")"},
      {.threshold = 151, .limit = "710", .label = R"(x="706" style="text-anchor:end")"},
      {.threshold = 32767, .limit = "730", .label = R"(x="726" style="text-anchor:end")"},
  };
  for (const Case& marking : cases) {
    SCOPED_TRACE(marking.threshold);
    std::vector<Integer> told;
    for (const Integer complexity : all) {
      if (complexity >= marking.threshold) told.push_back(complexity);
    }
    SamplePage sample = routines_page(told);
    sample.threshold = marking.threshold;
    sample.routine_count = all.size();
    std::array<std::uint64_t, 12> at_or_above{};
    for (const Integer complexity : all) ++sample.ranges[profile_range(complexity) - 1];
    for (const Integer complexity : told) ++at_or_above[profile_range(complexity) - 1];
    const std::string page = page_text(sample);
    EXPECT_EQ(piece(page, "<line class=\"limit\"", "/>"),
              "<line class=\"limit\" x1=\"" + std::string(marking.limit) + "\" y1=\"22\" x2=\"" +
                  std::string(marking.limit) + "\" y2=\"240\"/>");
    EXPECT_EQ(piece(page, "<text class=\"limit-label\"", ">"),
              "<text class=\"limit-label\" y=\"16\" " + std::string(marking.label) + ">");
    const std::vector<std::string_view> bars =
        pieces(piece(page, "<svg", "</svg>"), "<g class=\"bar", "</g>");
    ASSERT_EQ(bars.size(), 12u);
    std::uint64_t titled = 0;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
      SCOPED_TRACE(bar);
      const std::uint64_t hot = at_or_above[bar];
      std::string title = std::string(profile_range_table[bar].label) + ": " +
                          std::to_string(sample.ranges[bar]) +
                          (sample.ranges[bar] == 1 ? " routine" : " routines");
      if (hot != 0)
        title += ", " + std::to_string(hot) + " at or above " + std::to_string(marking.threshold);
      EXPECT_EQ(piece(bars[bar], "<title>", "</title>"), "<title>" + title + "</title>");
      // Only a bar with routines at or above the threshold is marked, and only its part of them.
      EXPECT_EQ(bars[bar].starts_with("<g class=\"bar hot\">"), hot != 0);
      EXPECT_EQ(bars[bar].find("class=\"marker\"") != std::string_view::npos, hot != 0);
      EXPECT_EQ(bars[bar].find("<rect class=\"above\"") != std::string_view::npos, hot != 0);
      EXPECT_EQ(bars[bar].find("<rect class=\"below\"") != std::string_view::npos,
                sample.ranges[bar] > hot);
      titled += hot;
    }
    EXPECT_EQ(titled, told.size());
  }
  // A bar in two parts: of 2 routines in 6..10, 1 at or above 10, beside a tallest of 2.
  const std::string example = page_text(example_page());
  const std::string_view bar = pieces(piece(example, "<svg", "</svg>"), "<g class", "</g>")[1];
  EXPECT_NE(bar.find(R"(<rect class="below" x="90" y="70" width="40" height="85"/>)"),
            std::string_view::npos);
  EXPECT_NE(bar.find(R"(<rect class="above" x="90" y="155" width="40" height="85"/>)"),
            std::string_view::npos);
}

}  // namespace
}  // namespace vorndal
