"""The page measured in place: loaded in a frame of a probe document in headless Chromium, at a
given width and in the light or the dark scheme, where a script of the probe measures its colours,
its columns, its headings once scrolled and its re-sort time, and the test checks what it found."""

import html
import json
import re
from urllib.parse import quote

from browser_document import expect, expect_equal, parse, run_browser

# What the page is measured for in the browser.
NARROW_PIXELS = 400
STICKY_ROW = 200
SORT_ROWS = 5000
SORT_MILLISECONDS = 300
LEAST_CONTRAST = 3.0

# Measures the page in a frame of the probe document, once it has loaded, and writes what it found
# as JSON into the probe's <pre id="result">: the scheme, the width and the background; the
# colours of the chart and the text; the right edges of the routine table's first four columns;
# where its headings stand once it is scrolled to its 200th row; and the best of five timed
# clicks on two headings of each table of 5000 rows or more, each checked for the order it gives.
PROBE_SCRIPT = """
"use strict";
const frame = document.getElementById("page");
frame.addEventListener("load", () => {
  const result = document.getElementById("result");
  try {
    result.textContent = JSON.stringify(measure(frame.contentWindow));
  } catch (error) {
    result.textContent = JSON.stringify({error: String(error.stack || error)});
  }
});
const heading = (cell) => cell.textContent.replace(/[\\u25B2\\u25BC]/g, "").trim();
function measure(win) {
  const doc = win.document;
  const first = (selector) => doc.querySelector(selector);
  const style = (element, property) => win.getComputedStyle(element)[property];
  const found = {dark: win.matchMedia("(prefers-color-scheme: dark)").matches,
                 width: doc.documentElement.clientWidth,
                 background: style(doc.body, "backgroundColor"), colours: {}, edges: {},
                 sorts: []};
  const colours = {
    "text": [doc.body, "color"], "muted text": [first("dt"), "color"],
    "link": [first("nav a"), "color"], "chart text": [first("svg text.count"), "fill"],
    "bar": [first("svg rect.below"), "fill"],
    "bar at or above": [first("svg rect.above"), "fill"],
    "marker": [first("svg .marker"), "fill"], "threshold line": [first("svg .limit"), "stroke"],
    "threshold label": [first("svg text.limit-label"), "fill"],
    "axis": [first("svg .axis"), "stroke"],
    "new or worse": [first(".change-new, .change-worse"), "color"],
    "escape": [first(".esc"), "color"], "note": [first(".more, .empty"), "color"]};
  for (const [name, [element, property]] of Object.entries(colours)) {
    if (element) found.colours[name] = style(element, property);
  }
  const table = doc.getElementById("routine-table");
  if (!table) return found;
  const heads = Array.from(table.tHead.rows[0].cells);
  const rows = Array.from(table.tBodies[0].rows);
  for (const name of ["File", "Routine", "Complexity", "Change"]) {
    const column = heads.findIndex((head) => heading(head) === name);
    if (column < 0) continue;
    let right = heads[column].getBoundingClientRect().right;
    for (const row of rows.slice(0, 200)) {
      right = Math.max(right, row.cells[column].getBoundingClientRect().right);
    }
    found.edges[name] = right;
  }
  if (rows.length >= ROW) {
    const row = rows[ROW - 1];
    win.scrollTo(0, row.getBoundingClientRect().top + win.scrollY - win.innerHeight / 2);
    const head = heads[2].getBoundingClientRect();
    const seen = doc.elementFromPoint(head.left + head.width / 2, head.top + head.height / 2);
    found.sticky = {top: head.top, bottom: head.bottom, row: row.getBoundingClientRect().top,
                    view: win.innerHeight, scrolled: win.scrollY,
                    on_top: heads[2].contains(seen)};
    win.scrollTo(0, 0);
  }
  for (const sortable of doc.querySelectorAll("table.sortable")) {
    const body = sortable.tBodies[0];
    if (body.rows.length < SORT_ROWS) continue;
    const cells = Array.from(sortable.tHead.rows[0].cells);
    for (const column of [cells.length - 1, 0]) {
      const head = cells[column];
      const button = head.querySelector("button");
      const numeric = head.classList.contains("number");
      const times = [];
      let ordered = true;
      for (let click = 0; click < 5; ++click) {
        const start = win.performance.now();
        button.click();
        void doc.body.offsetHeight;  // the style and layout of the sorted table
        times.push(win.performance.now() - start);
        const keys = Array.from(body.rows, (row) => {
          const text = row.cells[column].textContent;
          return numeric ? Number(text) : text;
        });
        const down = head.getAttribute("aria-sort") === "descending";
        ordered &&= keys.every((key, i) => i === 0 || (down ? keys[i - 1] >= key : keys[i - 1] <= key));
      }
      found.sorts.push({table: sortable.id, column: heading(head), rows: body.rows.length,
                        best: Math.min(...times), times, ordered});
    }
  }
  return found;
}
"""


def measure(chromium, profile, page, width, dark):
    """What PROBE_SCRIPT finds of `page` in a frame `width` CSS pixels wide, in the dark scheme or
    the light one."""
    probe = page.with_name(page.name + ".probe.html")
    script = PROBE_SCRIPT.replace("SORT_ROWS", str(SORT_ROWS)).replace("ROW", str(STICKY_ROW))
    probe.write_text(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
        f"<pre id=\"result\"></pre><iframe id=\"page\" src=\"{html.escape(quote(page.name))}\""
        f" style=\"border:0;width:{width}px;height:800px\"></iframe>"
        f"<script>{script}</script></body></html>\n", encoding="utf-8")
    try:
        flags = ["--allow-file-access-from-files"] + (["--force-dark-mode"] if dark else [])
        dom = run_browser(chromium, profile, flags + ["--dump-dom", probe.as_uri()])
    finally:
        probe.unlink(missing_ok=True)
    text = parse(dom).by_id("result").text()
    expect(text, f"the probe found nothing of {page.name} at {width} pixels")
    found = json.loads(text)
    expect("error" not in found, f"the probe failed: {found.get('error')}")
    expect_equal(found["dark"], dark, "the dark scheme in force")
    # The view is the frame's width less its scroll bar.
    expect(width - 20 <= found["width"] <= width, f"the frame's view is {found['width']} wide")
    return found


def luminance(colour):
    channels = [int(c) / 255 for c in re.findall(r"[0-9.]+", colour)[:3]]
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(one, other):
    lighter, darker = sorted((luminance(one), luminance(other)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def check_measures(chromium, profile, page, kind):
    for dark in (False, True):
        found = measure(chromium, profile, page, 1100, dark)
        scheme = "dark" if dark else "light"
        expect("bar" in found["colours"] or "bar at or above" in found["colours"],
               "no chart colours")
        ratios = {name: round(contrast(colour, found["background"]), 2)
                  for name, colour in found["colours"].items()}
        print(f"{kind} {scheme} contrast against {found['background']}: {ratios}")
        for name, ratio in ratios.items():
            expect(ratio >= LEAST_CONTRAST, f"{name} has a contrast of {ratio}:1 in the {scheme}"
                   f" scheme ({found['colours'][name]} on {found['background']})")
        if "sticky" in found:
            sticky = found["sticky"]
            expect(sticky["scrolled"] > 0 and 0 < sticky["row"] < sticky["view"],
                   f"the table did not scroll to its row {STICKY_ROW}: {sticky}")
            expect(sticky["on_top"] and -1 <= sticky["top"] and sticky["bottom"] <= sticky["view"],
                   f"the headings are out of sight at row {STICKY_ROW}: {sticky}")
        for sort in found["sorts"]:
            print(f"{kind} {scheme}: sorting {sort['table']} of {sort['rows']} rows by "
                  f"{sort['column']}: {[round(t, 1) for t in sort['times']]} ms")
            expect(sort["ordered"], f"a click on {sort['column']} left {sort['table']} unsorted")
            expect(sort["best"] < SORT_MILLISECONDS,
                   f"sorting {sort['table']} by {sort['column']} took {sort['best']:.0f} ms")
    narrow = measure(chromium, profile, page, NARROW_PIXELS, False)
    expect(narrow["edges"] or kind != "example", "no routine columns measured")
    for name, right in narrow["edges"].items():
        expect(right <= narrow["width"] + 0.5,
               f"in a view {narrow['width']} pixels wide the column {name} ends at {right:.0f}")
    if kind == "large":
        expect("sticky" in found and len(found["sorts"]) >= 2, "the large page was not measured")
