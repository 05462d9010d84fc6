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

// The range index 0..11 the threshold falls in: the first range for a threshold that no range
// holds (0).
std::size_t threshold_range(Integer threshold) {
  const int range = profile_range(threshold);
  return range == 0 ? 0 : static_cast<std::size_t>(range - 1);
}

// Where the threshold falls within its range's bar, from 0 (its left edge, where the range's
// lowest complexity begins) to below 1; the open range 101.. counts as if it ended at 200.
double threshold_share(Integer threshold, std::size_t range) {
  const ProfileRange& limits = profile_range_table[range];
  const Integer high = limits.high.value_or(2 * profile_ranges::top_of_range_to_100);
  const Integer within = std::clamp<Integer>(threshold, limits.low, high) - limits.low;
  return static_cast<double>(within) / static_cast<double>(high - limits.low + 1);
}

void write_bar_title(PageWriter& page, std::size_t range, std::uint64_t count,
                     std::uint64_t at_or_above, Integer threshold) {
  page.put(profile_range_table[range].label);
  page.put(": ");
  page.put_number(count);
  page.put(plural(count, " routine", " routines"));
  if (at_or_above == 0) return;
  page.put(", ");
  page.put_number(at_or_above);
  page.put(" at or above ");
  page.put_number(threshold);
}

// A rectangle of the chart, from `top` down by `height`.
void write_rect(PageWriter& page, std::string_view kind, int x, int top, int height) {
  page.put("<rect class=\"");
  page.put(kind);
  page.put("\" x=\"");
  page.put_number(x);
  page.put("\" y=\"");
  page.put_number(top);
  page.put("\" width=\"");
  page.put_number(chart::bar_width);
  page.put("\" height=\"");
  page.put_number(height);
  page.put("\"/>");
}

// A downward triangle whose tip is at (`middle`, `tip`): the mark that does not rest on colour.
void write_marker(PageWriter& page, int middle, int tip) {
  page.put("<polygon class=\"marker\" points=\"");
  page.put_number(middle - 6);
  page.put(",");
  page.put_number(tip - 10);
  page.put(" ");
  page.put_number(middle + 6);
  page.put(",");
  page.put_number(tip - 10);
  page.put(" ");
  page.put_number(middle);
  page.put(",");
  page.put_number(tip);
  page.put("\"/>");
}

}  // namespace

void write_profile_chart(PageWriter& page, const RunFacts& facts,
                         const std::array<std::uint64_t, 12>& at_or_above) {
  using namespace chart;
  const std::size_t marked = threshold_range(facts.threshold);
  const std::uint64_t most =
      *std::max_element(facts.range_counts.begin(), facts.range_counts.end());
  // A range's routines at or above the threshold, never more than it counts.
  const auto hot_count = [&](std::size_t range) {
    return std::min(at_or_above[range], facts.range_counts[range]);
  };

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
    write_bar_title(page, range, facts.range_counts[range], hot_count(range), facts.threshold);
    page.put("; ");
  }
  page.put("the threshold ");
  page.put_number(facts.threshold);
  page.put(" falls in the range ");
  page.put(profile_range_table[marked].label);
  page.put(".</desc>\n");

  // The threshold's line stands where it falls within its range's bar, named at its top.
  const int marked_x = left + static_cast<int>(marked) * slot + (slot - bar_width) / 2;
  const int limit_x =
      marked_x + static_cast<int>(threshold_share(facts.threshold, marked) * bar_width + 0.5);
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
    const std::uint64_t hot = hot_count(range);
    const int bar_height = chart::bar_height(count, most);
    // The part at or above: its share of the tallest, as visible as any bar, within the bar.
    const int hot_height =
        hot == count ? bar_height : std::min(bar_height, chart::bar_height(hot, most));
    const int x = left + static_cast<int>(range) * slot + (slot - bar_width) / 2;
    const int middle = x + bar_width / 2;
    const int top = base - bar_height;
    page.put(hot != 0 ? "<g class=\"bar hot\">" : "<g class=\"bar\">");
    page.put("<title>");
    write_bar_title(page, range, count, hot, facts.threshold);
    page.put("</title>");
    if (bar_height > hot_height) write_rect(page, "below", x, top, bar_height - hot_height);
    if (hot_height > 0) write_rect(page, "above", x, base - hot_height, hot_height);
    if (hot != 0) write_marker(page, middle, top - 20);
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
  page.put("\"/>\n<rect class=\"above\" x=\"");
  page.put_number(left);
  page.put("\" y=\"272\" width=\"12\" height=\"12\"/>");
  write_marker(page, left + 24, 284);
  page.put("<text x=\"");
  page.put_number(left + 36);
  page.put("\" y=\"283\" style=\"text-anchor:start\">routines at or above the threshold ");
  page.put_number(facts.threshold);
  page.put("</text>\n</svg>\n</section>\n");
}

}  // namespace vorndal
