#include "report/page_chart.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filter/profile.h"

namespace vorndal {

namespace {

// The chart's geometry, in the SVG's own units: one slot per range, the bars standing on a base
// line, the count above each bar and the range below the line.
namespace chart {
constexpr int width = 760;
constexpr int height = 290;
constexpr int left = 20;
constexpr int slot = 60;
constexpr int bar_width = 40;
constexpr int base = 240;
constexpr int tallest = 170;  // the height of the bar with the most routines
constexpr int least = 2;      // no bar with routines is lower

// The height of a bar of `count` routines when the most in one range is `most`: its share of
// `tallest`, rounded to the nearest unit, and at least `least` when it has any.
int bar_height(std::uint64_t count, std::uint64_t most) {
  if (count == 0) return 0;
  const double share = static_cast<double>(count) * tallest / static_cast<double>(most);
  return std::max(least, static_cast<int>(share + 0.5));
}
}  // namespace chart

// The range index 0..11 from which the chart marks the bars: the threshold's own range, and the
// first range for a threshold that no range holds (0).
std::size_t first_marked_range(Integer threshold) {
  const int range = profile_range(threshold);
  return range == 0 ? 0 : static_cast<std::size_t>(range - 1);
}

void write_bar_title(PageWriter& page, std::size_t range, std::uint64_t count) {
  page.put(profile_range_table[range].label);
  page.put(": ");
  page.put_number(count);
  page.put(plural(count, " routine", " routines"));
}

}  // namespace

void write_profile_chart(PageWriter& page, const RunFacts& facts) {
  using namespace chart;
  const std::size_t marked = first_marked_range(facts.threshold);
  const std::uint64_t most =
      *std::max_element(facts.range_counts.begin(), facts.range_counts.end());

  page.put("<section id=\"profile\">\n<h2>Complexity profile</h2>\n");
  page.put("<svg class=\"profile\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
  page.put_number(width);
  page.put(" ");
  page.put_number(height);
  page.put(
      "\" role=\"img\" aria-labelledby=\"profile-title\" aria-describedby=\"profile-text\">\n"
      "<title id=\"profile-title\">Complexity profile: ");
  page.put_number(facts.routines);
  page.put(plural(facts.routines, " routine", " routines"));
  page.put(" by complexity range</title>\n<desc id=\"profile-text\">");
  // The chart as one image says in words what its bars show, which their own titles cannot.
  for (std::size_t range = 0; range < facts.range_counts.size(); ++range) {
    write_bar_title(page, range, facts.range_counts[range]);
    page.put("; ");
  }
  page.put("marked from ");
  page.put(profile_range_table[marked].label);
  page.put(", the range of the threshold ");
  page.put_number(facts.threshold);
  page.put(", up.</desc>\n");

  // The threshold's range begins at a dashed line, named at its top.
  const int limit_x = left + static_cast<int>(marked) * slot;
  page.put("<line class=\"limit\" x1=\"");
  page.put_number(limit_x);
  page.put("\" y1=\"22\" x2=\"");
  page.put_number(limit_x);
  page.put("\" y2=\"");
  page.put_number(base);
  // Named on the side where there is room.
  const bool on_right = limit_x < width / 2;
  page.put("\"/>\n<text class=\"limit-label\" y=\"16\" x=\"");
  page.put_number(on_right ? limit_x + 4 : limit_x - 4);
  page.put(on_right ? "\" style=\"text-anchor:start\">threshold "
                    : "\" style=\"text-anchor:end\">threshold ");
  page.put_number(facts.threshold);
  page.put("</text>\n");

  for (std::size_t range = 0; range < facts.range_counts.size(); ++range) {
    const std::uint64_t count = facts.range_counts[range];
    const int bar_height = chart::bar_height(count, most);
    const int x = left + static_cast<int>(range) * slot + (slot - bar_width) / 2;
    const int middle = x + bar_width / 2;
    const int top = base - bar_height;
    const bool hot = range >= marked;
    page.put(hot ? "<g class=\"bar hot\">" : "<g class=\"bar\">");
    page.put("<title>");
    write_bar_title(page, range, count);
    page.put("</title><rect x=\"");
    page.put_number(x);
    page.put("\" y=\"");
    page.put_number(top);
    page.put("\" width=\"");
    page.put_number(bar_width);
    page.put("\" height=\"");
    page.put_number(bar_height);
    page.put("\"/>");
    if (hot) {
      // A downward triangle above the count: the mark that does not rest on colour.
      page.put("<polygon class=\"marker\" points=\"");
      page.put_number(middle - 6);
      page.put(",");
      page.put_number(top - 30);
      page.put(" ");
      page.put_number(middle + 6);
      page.put(",");
      page.put_number(top - 30);
      page.put(" ");
      page.put_number(middle);
      page.put(",");
      page.put_number(top - 20);
      page.put("\"/>");
    }
    page.put("<text class=\"count\" x=\"");
    page.put_number(middle);
    page.put("\" y=\"");
    page.put_number(top - 6);
    page.put("\">");
    page.put_number(count);
    page.put("</text><text class=\"range\" x=\"");
    page.put_number(middle);
    page.put("\" y=\"");
    page.put_number(base + 18);
    page.put("\">");
    page.put(profile_range_table[range].label);
    page.put("</text></g>\n");
  }
  page.put("<line class=\"axis\" x1=\"");
  page.put_number(left);
  page.put("\" y1=\"");
  page.put_number(base);
  page.put("\" x2=\"");
  page.put_number(left + slot * static_cast<int>(facts.range_counts.size()));
  page.put("\" y2=\"");
  page.put_number(base);
  page.put("\"/>\n<polygon class=\"marker\" points=\"");
  page.put_number(left);
  page.put(",274 ");
  page.put_number(left + 12);
  page.put(",274 ");
  page.put_number(left + 6);
  page.put(",284\"/><text x=\"");
  page.put_number(left + 18);
  page.put("\" y=\"284\" style=\"text-anchor:start\">the threshold's range (");
  page.put(profile_range_table[marked].label);
  page.put(") and above</text>\n</svg>\n</section>\n");
}

}  // namespace vorndal
