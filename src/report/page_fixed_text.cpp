#include "report/page_fixed_text.h"

namespace vorndal {

namespace {

// Colours come in custom properties, one set for a light, one for a dark reader setting and one
// for paper, where the chart's marked bars turn dark grey and keep their markers.
constexpr std::string_view style = R"(<style>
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
constexpr std::string_view script = R"(<script>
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

}  // namespace

std::string_view page_style() {
  return style;
}

std::string_view sort_script() {
  return script;
}

}  // namespace vorndal
