#include "report/page_fixed_text.h"

namespace vorndal {

namespace {

// Colours come in custom properties, one set for a light, one for a dark reader setting and one
// for paper, where the chart's parts at or above the threshold turn dark grey and keep their
// markers; each stands out at 3:1 or more from its background. The sortable tables lay each row
// out as a grid of its own, on column widths that do not depend on the cells, so that the rows out
// of sight are skipped (content-visibility) and a re-sort lays out only those in view; their
// headings stay in sight as the page scrolls; paper gets plain tables.
constexpr std::string_view style = R"(<style>
:root{color-scheme:light dark;--fg:#1f2328;--bg:#fff;--muted:#59636e;--line:#d1d9e0;--stripe:#f6f8fa;--bar:#768390;--hot:#b42318;--hot-bar:#d1432f}
@media (prefers-color-scheme:dark){:root{--fg:#e6edf3;--bg:#0d1117;--muted:#9198a1;--line:#3d444d;--stripe:#151b23;--bar:#6e7f91;--hot:#ff8a80;--hot-bar:#f0604d}}
body{margin:0 auto;max-width:80rem;padding:1rem 1.5rem;font:15px/1.45 system-ui,sans-serif;color:var(--fg);background:var(--bg)}
h1{font-size:1.5rem;margin:0 0 .75rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:2rem 0 .6rem;padding-bottom:.2rem;border-bottom:1px solid var(--line)}
dl.figures{display:flex;flex-wrap:wrap;gap:.5rem 2.5rem;margin:0 0 .75rem}
dt{color:var(--muted);font-size:.85rem}
dd{margin:0;font-size:1.25rem;font-weight:600;font-variant-numeric:tabular-nums;overflow-wrap:anywhere}
nav a{margin-right:1.25rem;color:inherit}
svg.profile{display:block;width:100%;height:auto}
svg text{fill:currentColor;font-size:12px;text-anchor:middle}
svg rect.below{fill:var(--bar)}
svg rect.above,svg .marker{fill:var(--hot-bar)}
svg .bar.hot text.range{font-weight:700}
svg .axis{stroke:var(--muted)}
svg .limit{stroke:var(--hot);stroke-dasharray:4 3}
svg text.limit-label{fill:var(--hot);stroke:none}
table{border-collapse:collapse;font-size:.93rem;font-variant-numeric:tabular-nums}
table.sortable,table.sortable>thead,table.sortable>tbody{display:block}
table.sortable tr{display:grid;grid-template-columns:var(--columns);border-bottom:1px solid var(--line)}
table.sortable>thead{position:sticky;top:0;z-index:1;background:var(--bg)}
table.sortable>tbody>tr{content-visibility:auto;contain-intrinsic-size:auto 1.6em}
#routine-table{--columns:minmax(8em,3fr) minmax(7em,2fr) 8em repeat(9,minmax(4.4em,1fr)) minmax(4.5em,1fr)}
#routine-table.compared{--columns:minmax(8em,3fr) minmax(7em,2fr) 8em minmax(6.5em,1.5fr) repeat(9,minmax(4.4em,1fr)) minmax(4.5em,1fr)}
#file-table{--columns:minmax(8em,3fr) repeat(4,minmax(7em,1fr))}
#gone-table{--columns:minmax(8em,3fr) minmax(7em,2fr) repeat(2,minmax(8em,1fr))}
th,td{padding:.2rem .4rem;text-align:left;overflow-wrap:anywhere}
th{align-self:end;overflow-wrap:normal}
th.number,td.number{text-align:right}
tbody tr:nth-child(even){background:var(--stripe)}
th button{all:inherit;display:inline;cursor:pointer;padding:0;border:0}
th[aria-sort=descending] button::after{content:"\a0\25BC"}
th[aria-sort=ascending] button::after{content:"\a0\25B2"}
td.none{color:var(--muted)}
.change-new,.change-worse{color:var(--hot);font-weight:600}
.esc{font:.85em ui-monospace,monospace;color:var(--hot);border:1px solid currentColor;border-radius:3px;padding:0 .15em;margin:0 .05em}
.more,.empty{color:var(--muted);font-style:italic}
@media (max-width:40rem){
body{padding:.75rem .5rem}
table{font-size:.85rem}
th,td{padding:.2rem .25rem}
#routine-table{--columns:minmax(5.5em,1fr) minmax(5.5em,1fr) 7.4em repeat(9,4.6em) 4.5em}
#routine-table.compared{--columns:minmax(5.5em,1fr) minmax(5.5em,1fr) 7.4em 5.6em repeat(9,4.6em) 4.5em}
}
@media print{
:root{color-scheme:light;--fg:#000;--bg:#fff;--muted:#333;--line:#999;--stripe:#eee;--bar:#8a8a8a;--hot:#000;--hot-bar:#333}
body{max-width:none;padding:0;font-size:9pt}
nav,th button::after{display:none}
table.sortable{display:table}
table.sortable>thead{display:table-header-group;position:static}
table.sortable>tbody{display:table-row-group}
table.sortable tr{display:table-row}
tr{break-inside:avoid}
h2{break-after:avoid}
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
  const body = table.tBodies[0];
  // The rows and their lines, read once; a column's keys are read at its first sort and kept, so
  // that a sort compares plain values and puts the rows back in one move.
  const rows = Array.from(body.rows);
  const lines = rows.map((row) => Number(row.dataset.line));
  const keys = [];
  const keys_of = (column, numeric) => (keys[column] ??= rows.map((row) => {
    const cell = row.cells[column];
    const text = cell.dataset.sort ?? cell.textContent;
    return numeric ? (text === "" ? -Infinity : Number(text)) : text;
  }));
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
      const key = keys_of(column, numeric);
      const sign = descending ? -1 : 1;
      const order = rows.map((_, index) => index);
      order.sort((a, b) => {
        const x = key[a], y = key[b];
        return (x < y ? -sign : x > y ? sign : 0) || lines[a] - lines[b];
      });
      for (const other of heads) other.removeAttribute("aria-sort");
      head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      // The body is taken out while its rows are put in order, so that moving them costs no
      // layout; it goes back before anything is laid out again, and the page keeps its place.
      const place = body.nextSibling;
      body.remove();
      const sorted = document.createDocumentFragment();
      for (const index of order) sorted.append(rows[index]);
      body.append(sorted);
      table.insertBefore(body, place);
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
