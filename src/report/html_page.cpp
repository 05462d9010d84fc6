#include "report/html_page.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "filter/profile.h"
#include "report/utf8.h"

namespace vorndal {

namespace {

constexpr std::array<std::string_view, 12> range_labels = {
    "1..5",   "6..10",  "11..15", "16..20", "21..25",  "26..30",
    "31..35", "36..40", "41..45", "46..50", "51..100", "101..",
};

// The row's columns after the complexity (positions 20..73), named as the report's two heading
// lines name them where a word of the upper one stands above one of the lower.
struct ColumnHeading {
  std::string_view upper;
  std::string_view lower;
  std::string_view positions;
};
constexpr std::array<ColumnHeading, column_count - 1> other_columns = {{
    {.upper = "", .lower = "CMP", .positions = "20..24"},
    {.upper = "", .lower = "STMTS", .positions = "25..32"},
    {.upper = "STMT", .lower = "LOC", .positions = "33..37"},
    {.upper = "NCNB", .lower = "LOC", .positions = "38..44"},
    {.upper = "BLK", .lower = "LOC", .positions = "45..51"},
    {.upper = "TEXT", .lower = "CMTS", .positions = "52..58"},
    {.upper = "TOTAL", .lower = "LINES", .positions = "59..66"},
    {.upper = "BLK", .lower = "%", .positions = "67..69"},
    {.upper = "CMT", .lower = "%", .positions = "70..73"},
}};

// Colours come in custom properties, one set for a light, one for a dark reader setting and one
// for paper, where the chart's marked bars turn dark grey and keep their markers.
constexpr std::string_view page_style = R"(<style>
:root{color-scheme:light dark;--fg:#1f2328;--bg:#fff;--muted:#59636e;--line:#d1d9e0;--stripe:#f6f8fa;--bar:#8c9bab;--hot:#b42318;--hot-bar:#d1432f}
@media (prefers-color-scheme:dark){:root{--fg:#e6edf3;--bg:#0d1117;--muted:#9198a1;--line:#3d444d;--stripe:#151b23;--bar:#6e7f91;--hot:#ff8a80;--hot-bar:#f0604d}}
body{margin:0 auto;max-width:80rem;padding:1rem 1.5rem;font:15px/1.45 system-ui,sans-serif;color:var(--fg);background:var(--bg)}
h1{font-size:1.5rem;margin:0 0 .75rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:2rem 0 .6rem;padding-bottom:.2rem;border-bottom:1px solid var(--line)}
dl.figures{display:flex;flex-wrap:wrap;gap:.5rem 2.5rem;margin:0 0 .75rem}
dt{color:var(--muted);font-size:.85rem}
dd{margin:0;font-size:1.25rem;font-weight:600;font-variant-numeric:tabular-nums;overflow-wrap:anywhere}
nav a{margin-right:1.25rem;color:inherit}
svg.profile{display:block;width:100%;max-width:760px;height:auto}
svg text{fill:currentColor;font-size:12px;text-anchor:middle}
svg .bar rect{fill:var(--bar)}
svg .bar.hot rect,svg .marker{fill:var(--hot-bar)}
svg .bar.hot text.range{font-weight:700}
svg .axis{stroke:var(--muted)}
svg .limit{stroke:var(--hot);stroke-dasharray:4 3}
svg text.limit-label{fill:var(--hot);stroke:none}
.wide{overflow-x:auto}
table{border-collapse:collapse;font-size:.93rem;font-variant-numeric:tabular-nums}
th,td{padding:.2rem .5rem;border-bottom:1px solid var(--line);text-align:left;white-space:nowrap}
th{background:var(--bg);position:sticky;top:0;vertical-align:bottom}
th.number,td.number{text-align:right}
tbody tr:nth-child(even){background:var(--stripe)}
th button{all:inherit;display:inline;cursor:pointer;padding:0;border:0;position:static}
th[aria-sort=descending] button::after{content:" \25BC"}
th[aria-sort=ascending] button::after{content:" \25B2"}
td.none{color:var(--muted)}
.change-new,.change-worse{color:var(--hot);font-weight:600}
.more,.empty{color:var(--muted);font-style:italic}
@media print{
:root{color-scheme:light;--fg:#000;--bg:#fff;--muted:#333;--line:#999;--stripe:#eee;--bar:#bbb;--hot:#000;--hot-bar:#444}
body{max-width:none;padding:0;font-size:9pt}
nav,th button::after{display:none}
th{position:static}
thead{display:table-header-group}
tr{break-inside:avoid}
h2{break-after:avoid}
.wide{overflow:visible}
}
</style>
)";

// Lets a click on a column's heading sort its table by that column, numbers from the highest
// first, text from A, and again the other way; equal rows keep the table's order. The page's
// tables come sorted, so without the script nothing is lost.
constexpr std::string_view sort_script = R"(<script>
"use strict";
for (const table of document.querySelectorAll("table.sortable")) {
  const heads = table.tHead.rows[0].cells;
  for (let column = 0; column < heads.length; ++column) {
    const head = heads[column];
    const button = document.createElement("button");
    button.type = "button";
    button.append(...head.childNodes);
    head.append(button);
    button.addEventListener("click", () => {
      const numeric = head.classList.contains("number");
      const now = head.getAttribute("aria-sort");
      const descending = now ? now === "ascending" : numeric;
      const key = (row) => {
        const cell = row.cells[column];
        const text = cell.dataset.sort ?? cell.textContent;
        return numeric ? (text === "" ? -Infinity : Number(text)) : text;
      };
      const body = table.tBodies[0];
      const rows = Array.from(body.rows);
      rows.sort((a, b) => {
        const x = key(a), y = key(b);
        const order = x < y ? -1 : x > y ? 1 : 0;
        return (descending ? -order : order) || a.dataset.line - b.dataset.line;
      });
      for (const other of heads) other.removeAttribute("aria-sort");
      head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      body.append(...rows);
    });
  }
}
</script>
)";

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
}  // namespace chart

bool needs_escape(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

// The page in the making: puts fixed markup as it is, numbers in decimal and names as text that
// reads the same in element content and in attribute values.
class PageWriter {
 public:
  explicit PageWriter(Output& out) : out_(out) {}

  void put(std::string_view markup) { out_.put(markup); }

  template <class Number>
  void put_number(Number value) {
    char digits[24];
    out_.put(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
  }

  // `bytes` as UTF-8 text (Latin-1 when they are not UTF-8 as a whole), with &, <, >, " and '
  // as character references, so that a name can never open markup or leave an attribute.
  void put_text(std::string_view bytes) {
    if (std::none_of(bytes.begin(), bytes.end(), needs_escape)) {
      out_.put(bytes);
      return;
    }
    const bool utf8 = is_utf8(bytes);
    text_.clear();
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      switch (c) {
        case '&':
          text_ += "&amp;";
          continue;
        case '<':
          text_ += "&lt;";
          continue;
        case '>':
          text_ += "&gt;";
          continue;
        case '"':
          text_ += "&quot;";
          continue;
        case '\'':
          text_ += "&#39;";
          continue;
        default:
          break;
      }
      if (b < 0x80 || utf8) {
        text_ += c;
      } else {
        // Latin-1: the byte is the code point U+0080..U+00FF, two bytes in UTF-8.
        text_ += static_cast<char>(0xC0 | b >> 6);
        text_ += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
    out_.put(text_);
  }

  // A source file as the reader knows it: its name, and its extension after a dot.
  void put_file_name(std::string_view file, std::string_view ext) {
    put_text(file);
    if (!ext.empty()) {
      put(".");
      put_text(ext);
    }
  }

  // A table cell for a file that may be missing (a row with no source-file line above it).
  void put_file_cell(const std::optional<std::string>& file,
                     const std::optional<std::string>& ext) {
    if (!file) {
      put("<td class=\"none\" title=\"no source-file line above this row\">none</td>");
      return;
    }
    put("<td>");
    put_file_name(*file, ext ? std::string_view(*ext) : std::string_view());
    put("</td>");
  }

  template <class Number>
  void put_number_cell(Number value) {
    put("<td class=\"number\">");
    put_number(value);
    put("</td>");
  }

  /// Opens the row of a routine (this run's or a gone one's) with its table line as data, and
  /// writes its first cells: file, routine and complexity.
  template <class Row>
  void start_routine_row(const Row& row) {
    put("<tr data-line=\"");
    put_number(row.line);
    put("\">");
    put_file_cell(row.file, row.ext);
    put("<td>");
    put_text(row.routine);
    put("</td>");
    put_number_cell(row.complexity);
  }

 private:
  Output& out_;
  std::string text_;  // the latest escaped name, kept for its capacity
};

std::string_view plural(std::uint64_t count, std::string_view one, std::string_view more) {
  return count == 1 ? one : more;
}

// The range index 0..11 from which the chart marks the bars: the threshold's own range, and the
// first range for a threshold that no range holds (0).
std::size_t first_marked_range(Integer threshold) {
  const int range = profile_range(threshold);
  return range == 0 ? 0 : static_cast<std::size_t>(range - 1);
}

// The order in which a list shows its entries: by `key` from the highest, equal ones in the order
// given.
template <class Entry, class Key>
std::vector<std::size_t> highest_first(std::span<const Entry> entries, Key key) {
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return key(entries[a]) > key(entries[b]); });
  return order;
}

// The entries a list shows: the first `page_list_rows` of its order.
std::span<const std::size_t> shown(const std::vector<std::size_t>& order) {
  return std::span(order).first(std::min(order.size(), page_list_rows));
}

void write_head(PageWriter& page, const PageData& data) {
  page.put(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      // Nothing may be fetched from anywhere: the page is complete as it is.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n<title>Complexity of ");
  page.put_text(data.table_name);
  page.put(" at threshold ");
  page.put_number(data.threshold);
  page.put("</title>\n");
  page.put(page_style);
  page.put("</head>\n<body>\n<header>\n<h1>Complexity of <span id=\"table-name\">");
  page.put_text(data.table_name);
  page.put("</span></h1>\n<dl class=\"figures\" id=\"figures\">\n");
  page.put("<div><dt>Threshold</dt><dd id=\"threshold\">");
  page.put_number(data.threshold);
  page.put("</dd></div>\n<div><dt>Language</dt><dd id=\"language\">");
  page.put(data.language == SourceLanguage::ada ? "Ada" : "C");
  page.put("</dd></div>\n<div><dt>Routines</dt><dd id=\"routine-count\">");
  page.put_number(data.routine_count);
  page.put("</dd></div>\n<div><dt>At or above the threshold</dt><dd id=\"at-or-above\">");
  page.put_number(data.at_or_above);
  page.put("</dd></div>\n</dl>\n");
  if (data.comparison) {
    const PageComparison& comparison = *data.comparison;
    page.put(
        "<dl class=\"figures\" id=\"comparison\">\n<div><dt>Baseline</dt><dd id=\"baseline\">");
    page.put_text(comparison.baseline_file);
    page.put("</dd></div>\n");
    struct ChangeCount {
      std::string_view id;
      std::string_view label;
      std::uint64_t count;
    };
    const ChangeCount classes[] = {
        {.id = "count-new", .label = "New", .count = comparison.counts.new_routines},
        {.id = "count-worse", .label = "Worse", .count = comparison.counts.worse},
        {.id = "count-same", .label = "Same", .count = comparison.counts.same},
        {.id = "count-better", .label = "Better", .count = comparison.counts.better},
        {.id = "count-gone", .label = "Gone", .count = comparison.counts.gone},
    };
    for (const auto& [id, label, count] : classes) {
      page.put("<div><dt>");
      page.put(label);
      page.put("</dt><dd id=\"");
      page.put(id);
      page.put("\">");
      page.put_number(count);
      page.put("</dd></div>\n");
    }
    page.put("</dl>\n");
  }
  page.put(
      "<nav><a href=\"#profile\">Profile</a><a href=\"#routines\">Routines</a>"
      "<a href=\"#files\">By file</a>");
  if (data.comparison) page.put("<a href=\"#gone\">Gone</a>");
  page.put("</nav>\n</header>\n<main>\n");
}

void write_bar_title(PageWriter& page, std::size_t range, std::uint64_t count) {
  page.put(range_labels[range]);
  page.put(": ");
  page.put_number(count);
  page.put(plural(count, " routine", " routines"));
}

void write_chart(PageWriter& page, const PageData& data) {
  using namespace chart;
  const std::size_t marked = first_marked_range(data.threshold);
  const std::uint64_t most = *std::max_element(data.ranges.begin(), data.ranges.end());

  page.put("<section id=\"profile\">\n<h2>Complexity profile</h2>\n");
  page.put("<svg class=\"profile\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
  page.put_number(width);
  page.put(" ");
  page.put_number(height);
  page.put(
      "\" role=\"img\" aria-labelledby=\"profile-title\" aria-describedby=\"profile-text\">\n"
      "<title id=\"profile-title\">Complexity profile: ");
  page.put_number(data.routine_count);
  page.put(plural(data.routine_count, " routine", " routines"));
  page.put(" by complexity range</title>\n<desc id=\"profile-text\">");
  // The chart as one image says in words what its bars show, which their own titles cannot.
  for (std::size_t range = 0; range < data.ranges.size(); ++range) {
    write_bar_title(page, range, data.ranges[range]);
    page.put("; ");
  }
  page.put("marked from ");
  page.put(range_labels[marked]);
  page.put(", the range of the threshold ");
  page.put_number(data.threshold);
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
  page.put_number(data.threshold);
  page.put("</text>\n");

  for (std::size_t range = 0; range < data.ranges.size(); ++range) {
    const std::uint64_t count = data.ranges[range];
    const int bar_height =
        count == 0
            ? 0
            : std::max(least,
                       static_cast<int>(
                           static_cast<double>(count) * tallest / static_cast<double>(most) + 0.5));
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
    page.put(range_labels[range]);
    page.put("</text></g>\n");
  }
  page.put("<line class=\"axis\" x1=\"");
  page.put_number(left);
  page.put("\" y1=\"");
  page.put_number(base);
  page.put("\" x2=\"");
  page.put_number(left + slot * static_cast<int>(data.ranges.size()));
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
  page.put(range_labels[marked]);
  page.put(") and above</text>\n</svg>\n</section>\n");
}

void write_routines(PageWriter& page, const PageData& data) {
  page.put("<section id=\"routines\">\n<h2>Routines at or above the threshold</h2>\n");
  if (data.routines.empty()) {
    page.put("<p class=\"empty\">No routine is at or above the threshold.</p>\n</section>\n");
    return;
  }
  const PageComparison* const comparison = data.comparison ? &*data.comparison : nullptr;
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"routine-table\">\n<thead><tr>"
      "<th>File</th><th>Routine</th><th class=\"number\" aria-sort=\"descending\">Complexity</th>");
  if (comparison) page.put("<th class=\"number\">Change</th>");
  for (const ColumnHeading& column : other_columns) {
    page.put("<th class=\"number\" title=\"positions ");
    page.put(column.positions);
    page.put("\">");
    if (!column.upper.empty()) {
      page.put(column.upper);
      page.put(" <br>");
    }
    page.put(column.lower);
    page.put("</th>");
  }
  page.put("<th class=\"number\">Line</th></tr></thead>\n<tbody>\n");
  const std::vector<std::size_t> order =
      highest_first(data.routines, [](const RoutineRecord& row) { return row.complexity; });
  for (const std::size_t index : shown(order)) {
    const RoutineRecord& row = data.routines[index];
    page.start_routine_row(row);
    if (comparison) {
      const RowComparison& change = comparison->rows[index];
      // Sorted from the highest, a click puts the new first and the better last.
      switch (change.change) {
        case Change::new_routine:
          page.put("<td class=\"number change-new\" data-sort=\"3\">new");
          break;
        case Change::worse:
          page.put("<td class=\"number change-worse\" data-sort=\"2\">worse");
          break;
        case Change::same:
          page.put("<td class=\"number change-same\" data-sort=\"1\">same");
          break;
        case Change::better:
          page.put("<td class=\"number change-better\" data-sort=\"0\">better");
          break;
      }
      if (change.change != Change::new_routine && change.change != Change::same &&
          change.baseline_complexity) {
        page.put(" (was ");
        page.put_number(*change.baseline_complexity);
        page.put(")");
      }
      page.put("</td>");
    }
    for (std::size_t column = 1; column < column_count; ++column) {
      if (row.columns[column]) {
        page.put_number_cell(*row.columns[column]);
      } else {
        page.put("<td class=\"number\"></td>");
      }
    }
    page.put_number_cell(row.line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  if (data.routines.size() > page_list_rows) {
    const std::size_t rest = data.routines.size() - page_list_rows;
    page.put("<p class=\"more\" id=\"routines-more\">");
    page.put_number(rest);
    page.put(plural(rest, " more routine at or above the threshold is",
                    " more routines at or above the threshold are"));
    page.put(" not shown: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the highest complexity.</p>\n");
  }
  page.put("</section>\n");
}

void write_files(PageWriter& page, const PageData& data) {
  page.put("<section id=\"files\">\n<h2>By file</h2>\n");
  if (data.files.empty()) {
    page.put("<p class=\"empty\">The table has no source-file line.</p>\n</section>\n");
    return;
  }
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"file-table\">\n<thead><tr>"
      "<th>File</th><th class=\"number\">Routines</th>"
      "<th class=\"number\" aria-sort=\"descending\">At or above</th>"
      "<th class=\"number\">Highest</th><th class=\"number\">Line</th></tr></thead>\n<tbody>\n");
  const std::vector<std::size_t> order =
      highest_first(data.files, [](const SourceFileRecord& file) { return file.at_or_above; });
  for (const std::size_t index : shown(order)) {
    const SourceFileRecord& file = data.files[index];
    page.put("<tr data-line=\"");
    page.put_number(file.line);
    page.put("\">");
    page.put("<td>");
    page.put_file_name(file.file, file.ext);
    page.put("</td>");
    page.put_number_cell(file.routines);
    page.put_number_cell(file.at_or_above);
    if (file.highest) {
      page.put_number_cell(*file.highest);
    } else {
      page.put("<td class=\"number\"></td>");
    }
    page.put_number_cell(file.line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  if (order.size() > page_list_rows) {
    // The files left out are those with the fewest routines at or above the threshold; the line
    // still counts theirs.
    std::uint64_t left_out_at_or_above = 0;
    for (const std::size_t index : std::span(order).subspan(page_list_rows)) {
      left_out_at_or_above += data.files[index].at_or_above;
    }
    const std::size_t rest = order.size() - page_list_rows;
    page.put("<p class=\"more\" id=\"files-more\">");
    page.put_number(rest);
    page.put(plural(rest, " more file is", " more files are"));
    page.put(" not shown, with ");
    page.put_number(left_out_at_or_above);
    page.put(plural(left_out_at_or_above, " routine", " routines"));
    page.put(" at or above the threshold among them: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the most.</p>\n");
  }
  page.put("</section>\n");
}

void write_gone(PageWriter& page, const PageComparison& comparison) {
  page.put("<section id=\"gone\">\n<h2>Gone routines</h2>\n");
  if (comparison.gone.empty()) {
    page.put(
        "<p class=\"empty\">Every routine of the baseline has its match in this table.</p>\n"
        "</section>\n");
    return;
  }
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"gone-table\">\n<thead><tr>"
      "<th>File</th><th>Routine</th><th class=\"number\" aria-sort=\"descending\">Complexity</th>"
      "<th class=\"number\" title=\"its line in the baseline's table\">Line</th></tr></thead>\n"
      "<tbody>\n");
  const std::vector<std::size_t> order =
      highest_first(comparison.gone, [](const GoneRow& row) { return row.complexity; });
  for (const std::size_t index : shown(order)) {
    const GoneRow& row = comparison.gone[index];
    page.start_routine_row(row);
    page.put_number_cell(row.line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  if (comparison.gone.size() > page_list_rows) {
    const std::size_t rest = comparison.gone.size() - page_list_rows;
    page.put("<p class=\"more\" id=\"gone-more\">");
    page.put_number(rest);
    page.put(plural(rest, " more gone routine is", " more gone routines are"));
    page.put(" not shown: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the highest complexity in the baseline.</p>\n");
  }
  page.put("</section>\n");
}

}  // namespace

void write_html_page(Output& out, const PageData& page) {
  if (page.comparison && page.comparison->rows.size() != page.routines.size()) {
    throw std::invalid_argument("the comparison's rows do not match the routines one for one");
  }
  PageWriter writer(out);
  write_head(writer, page);
  write_chart(writer, page);
  write_routines(writer, page);
  write_files(writer, page);
  if (page.comparison) write_gone(writer, *page.comparison);
  writer.put("</main>\n");
  writer.put(sort_script);
  writer.put("</body>\n</html>\n");
}

namespace {

class PageSink final : public FindingsSink {
 public:
  explicit PageSink(Output& out) : out_(out) {}

  void row(const FoundRow& row) override {
    rows_.push_back(row.record());
    if (row.comparison() != nullptr) compared_.push_back(*row.comparison());
  }
  void source_file(const SourceFileRecord& file) override { files_.push_back(file); }
  void gone(const GoneRow& row) override { gone_.push_back(row); }
  void finish(const RunFacts& facts) override {
    PageData data{.table_name = facts.table,
                  .threshold = facts.threshold,
                  .language = facts.language,
                  .routine_count = facts.routines,
                  .ranges = facts.range_counts,
                  .at_or_above = facts.at_or_above,
                  .routines = rows_,
                  .files = files_};
    if (facts.comparison) {
      data.comparison = PageComparison{.baseline_file = facts.comparison->baseline_file,
                                       .rows = compared_,
                                       .counts = facts.comparison->counts,
                                       .gone = gone_};
    }
    write_html_page(out_, data);
  }

 private:
  Output& out_;
  std::vector<RoutineRecord> rows_;
  std::vector<RowComparison> compared_;
  std::vector<SourceFileRecord> files_;
  std::vector<GoneRow> gone_;
};

}  // namespace

std::unique_ptr<FindingsSink> page_sink(Output& out) {
  return std::make_unique<PageSink>(out);
}

}  // namespace vorndal
