#!/usr/bin/env python3
"""Renders an HTML page of the tool in headless Chromium and checks what the browser made of it.

    browser_test.py KIND PAGE [--inputs DIR] [--screenshot PNG] -- COMMAND [ARGUMENT...]

COMMAND writes the page to PAGE (for example `vorndal-filter -t 10 --html=PAGE EXAMPLE.TBL`; its
standard output is dropped); then Chromium's --dump-dom gives the page's document after its script
ran, which is checked for KIND:

  example   the example table at threshold 10: the head figures 6 and 4, the twelve bars with
            counts 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1 and their titles, the four routines in the
            order 123, 57, 14, 10, and the script's sort buttons;
  escaping  the table `a&b<c>.tbl` at threshold 10 against the baseline `base<1>.json`: names that
            look like markup show as their characters and nothing of them ran, names in Latin-1
            and UTF-8 show as their letters, control and bidirectional-control characters as
            visible escapes, and each routine's change is told;
  large     the table `large.tbl` of 40,000 routines at threshold 0 against the baseline
            `large-base.json`: a page under 10 MB that lists every new and worse routine and 5000
            others, each other long list 5000 rows, with lines saying how many more of each
            change, the head and the chart counting them all.

For every kind, the bars' titles count as many routines at or above the threshold as the head, and
the page is also loaded in a frame (at 1100 and at 400 CSS pixels wide, in the light and the dark
scheme) and measured in place: every colour of the chart and of the text has a contrast of at least
3:1 against the page's background in both schemes; at 400 pixels the file, routine, complexity and
change of each row end within the view; the routine table's headings stay in sight once it is
scrolled to its 200th row; and a click on a heading of a table of 5000 rows or more re-sorts it,
style and layout included, in under 300 ms (the best of five clicks, timed with
performance.now()).

With --inputs, the tables and baselines KIND's command reads (`escaping` and `large`) are written
into DIR, made afresh, and COMMAND runs there. Every kind also checks that the page is under 10 MB
and refers to nothing outside itself. With --screenshot, Chromium also takes a picture of the page
into PNG (kept by CI, never compared by pixels).

Chromium is `chromium` on the PATH, or $CHROMIUM. Without it the test is skipped (status 77), but
fails in CI (CI=true), where the set-up installs it. Only the standard library is used.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

# The helpers beside this script are imported without leaving compiled copies in the source tree.
sys.dont_write_bytecode = True
from browser_document import Failure, expect, expect_equal, parse, run_browser  # noqa: E402
from browser_probe import check_measures  # noqa: E402

SKIPPED = 77
RANGES = ["1..5", "6..10", "11..15", "16..20", "21..25", "26..30", "31..35", "36..40", "41..45",
          "46..50", "51..100", "101.."]
# The large table's size, and how many rows each long list of its page holds.
LARGE_ROUTINES = 40000
ROUTINES_PER_FILE = 5
LIST_ROWS = 5000
PAGE_LIMIT = 10_000_000

HEADINGS = (b"FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT\r\n"
            b"  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %\r\n\r\n")


def source_line(name, ext):
    """A source-file line: the name in positions 1..21, the extension in 22..24."""
    return name.ljust(21) + ext.ljust(3) + b"     1   100    120     10     20     150   7  13\r\n"


def routine_row(name, complexity, columns=b" 12      41   58     62      9     11      82 11  13"):
    """A routine row: the name in positions 3..16, the complexity in 17..19, then the columns."""
    return b"  " + name.ljust(14) + str(complexity).rjust(3).encode() + columns + b"\r\n"


def baseline(threshold, rows):
    """An earlier run's summary, as a baseline: rows of (line, file, ext, routine, complexity)."""
    fields = ("line", "file", "ext", "routine", "complexity")
    entries = [dict(zip(fields, row)) for row in rows]
    return json.dumps({"version": 2, "threshold": threshold, "rows": entries},
                      ensure_ascii=False).encode()


def escaping_inputs():
    # müller in Latin-1, größe in UTF-8; the summary reads both as UTF-8 text.
    table = (HEADINGS + source_line(b"<img src=x>", b"c") + routine_row(b"<b>bold</b>", 12)
             + routine_row(b"</script>", 30) + source_line(b"m\xfcller", b"c")
             + routine_row(b"\"it's\"", 15) + source_line("größe".encode(), b"c")
             + routine_row(b"a&amp;b", 11)
             + source_line("evil\u202etxt".encode(), b"c") + routine_row(b"r\x00oot", 10)
             + routine_row(b"\x1b[31mred\x7f", 10) + b"  TOTALS\r\n")
    # Against it: <b>bold</b> is new, </script> worse, "it's" the same, a&amp;b better, and
    # <i>gone</i> gone.
    base = baseline(10, [(6, "<img src=x>", "c", "</script>", 20),
                         (7, "<img src=x>", "c", "<i>gone</i>", 22),
                         (9, "müller", "c", "\"it's\"", 15),
                         (11, "größe", "c", "a&amp;b", 40),
                         (13, "evil\u202etxt", "c", "r\u0000oot", 10),
                         (14, "evil\u202etxt", "c", "\u001b[31mred\u007f", 10)])
    return {"a&b<c>.tbl": table, "base<1>.json": base}


def large_complexity(routine):
    """The large table's complexities, spread over every range: 1..150."""
    return 1 + routine * 7919 % 150


def large_change(routine):
    """How each routine of the large table compares with its baseline: one in 25 new, one worse
    and one better, the rest the same."""
    return {0: "new", 1: "worse", 2: "better"}.get(routine % 25, "same")


def large_inputs():
    # Every field at its widest, so that the page is as large as such a table makes it.
    widest = b"9" * (73 - 19)  # positions 20..73, each field all nines
    lines = [HEADINGS]
    rows = []
    for routine in range(LARGE_ROUTINES):
        if routine % ROUTINES_PER_FILE == 0:
            file = b"source_file_%09d" % (routine // ROUTINES_PER_FILE)
            lines.append(source_line(file, b"ada"))
        name = b"routine_%06d" % routine
        complexity = large_complexity(routine)
        lines.append(routine_row(name, complexity, widest))
        # The baseline held each routine but the new ones, and one now gone for each.
        change = large_change(routine)
        was = {"worse": complexity - 1, "better": complexity + 1}.get(change, complexity)
        if change != "new":
            rows.append((0, file.decode(), "ada", name.decode(), was))
        rows.append((0, file.decode(), "ada", name.decode() + "_old", complexity))
    lines.append(b"  TOTALS\r\n")
    return {"large.tbl": b"".join(lines), "large-base.json": baseline(0, rows)}


INPUTS = {"escaping": escaping_inputs, "large": large_inputs}


def table_column(document, table_id, heading):
    """The texts of the column under `heading` of a table's body, row by row."""
    table = document.by_id(table_id)
    headings = [th.text().strip() for th in table.find_all("th")]
    expect(heading in headings, f"table {table_id} has no column '{heading}': {headings}")
    column = headings.index(heading)
    return [row.find_all("td")[column].text() for row in table.find_all("tbody")[0].find_all("tr")]


def check_self_contained(document):
    for element in document.elements():
        expect(element.tag not in {"link", "img", "iframe", "object", "embed", "image", "use",
                                   "source", "audio", "video", "base"},
               f"the page holds a <{element.tag}> element")
        for name, value in element.attributes.items():
            if name in {"src", "srcset", "action", "formaction", "poster", "data", "background"}:
                raise Failure(f"<{element.tag}> refers elsewhere: {name}={value!r}")
            if name in {"href", "xlink:href"}:
                expect((value or "").startswith("#"),
                       f"<{element.tag}> refers elsewhere: {name}={value!r}")
    for style in document.find_all("style"):
        expect("url(" not in style.text() and "@import" not in style.text(),
               "the style refers elsewhere")
    for element in document.elements():
        expect("url(" not in element.attributes.get("style", ""),
               f"<{element.tag}> has a style that refers elsewhere")


BAR_TITLE = re.compile(r"(?P<range>[0-9.]+): (?P<count>[0-9]+) routines?"
                       r"(?:, (?P<above>[0-9]+) at or above (?P<threshold>[0-9]+))?")


def bars(document):
    """The chart's bars as (title, count label, range label), each title as its count label says;
    the parts at or above the threshold that the titles count add up to the head's count."""
    svgs = document.find_all("svg")
    expect_equal(len(svgs), 1, "charts")
    svg = svgs[0]
    expect_equal(svg.attributes.get("role"), "img", "the chart's role")
    expect(svg.child_elements("title") and svg.child_elements("title")[0].text().strip(),
           "the chart has no title of its own")
    found = []
    for bar in svg.find_all("g", "bar"):
        titles = bar.child_elements("title")
        expect_equal(len(titles), 1, "titles of a bar")
        count = [t.text() for t in bar.find_all("text", "count")]
        label = [t.text() for t in bar.find_all("text", "range")]
        expect(len(count) == 1 and len(label) == 1, "a bar without its count or range label")
        found.append((titles[0].text(), count[0], label[0]))
    expect_equal(len(found), 12, "bars")
    threshold = document.by_id("threshold").text()
    at_or_above = 0
    for (title, count, label), expected_range in zip(found, RANGES):
        expect_equal(label, expected_range, "a bar's range label")
        routines = "routine" if count == "1" else "routines"
        parts = BAR_TITLE.fullmatch(title)
        expect(parts is not None, f"a bar's title: {title!r}")
        expect(title.startswith(f"{expected_range}: {count} {routines}"),
               f"a bar's title: {title!r} for {count} in {expected_range}")
        if parts["above"] is not None:
            expect(0 < int(parts["above"]) <= int(count), f"a bar's title: {title!r}")
            expect_equal(parts["threshold"], threshold, "the threshold in a bar's title")
            at_or_above += int(parts["above"])
        # Its parts at or above the threshold are marked; a bar without them bears no mark.
        bar = svg.find_all("g", "bar")[RANGES.index(label)]
        expect_equal(bool(bar.find_all("polygon", "marker")), parts["above"] is not None,
                     f"the mark of the bar {title!r}")
    expect_equal(at_or_above, int(document.by_id("at-or-above").text()),
                 "routines at or above the threshold in the bars' titles")
    return found


def check_example(document):
    # The name as given, which may be a path to the table.
    name = document.by_id("table-name").text()
    expect(name.endswith("EXAMPLE.TBL"), f"the table's name: {name!r}")
    expect_equal(document.by_id("threshold").text(), "10", "the threshold")
    expect_equal(document.by_id("language").text(), "C", "the language")
    expect_equal(document.by_id("routine-count").text(), "6", "the routine count")
    expect_equal(document.by_id("at-or-above").text(), "4", "the number at or above")
    expect_equal([int(count) for _, count, _ in bars(document)],
                 [1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1], "the bars' counts")
    expect_equal(table_column(document, "routine-table", "Complexity"), ["123", "57", "14", "10"],
                 "the routines' complexities")
    expect_equal(table_column(document, "routine-table", "Routine"),
                 ["next_token", "parse_stmt", "parse_expr", "read_ident"], "the routines")
    expect_equal(table_column(document, "file-table", "At or above"), ["2", "2"],
                 "the files' counts")
    # The script ran: each column heading became a button.
    headings = document.by_id("routine-table").find_all("th")
    expect(headings and all(th.child_elements("button") for th in headings),
           "the column headings have no sort buttons: the script did not run")


def check_escaping(document):
    expect_equal(document.by_id("table-name").text(), "a&b<c>.tbl", "the table's name")
    title = document.find_all("title")[0].text()
    expect("a&b<c>.tbl" in title, f"the page's title: {title!r}")
    expect_equal(table_column(document, "routine-table", "Routine"),
                 ["</script>", "\"it's\"", "<b>bold</b>", "a&amp;b", "r\\x00oot",
                  "\\x1b[31mred\\x7f"], "the routines")
    expect_equal(table_column(document, "routine-table", "File"),
                 ["<img src=x>.c", "müller.c", "<img src=x>.c", "größe.c", "evil\\u202etxt.c",
                  "evil\\u202etxt.c"], "the routines' files")
    expect_equal(table_column(document, "routine-table", "Change"),
                 ["worse (was 20)", "same", "new", "better (was 40)", "same", "same"],
                 "the routines' changes")
    expect_equal(table_column(document, "file-table", "File"),
                 ["<img src=x>.c", "evil\\u202etxt.c", "müller.c", "größe.c"], "the files")
    # The control and bidirectional-control characters show as escapes set apart from the name,
    # and none of them stands in the page as itself.
    escapes = [span.text() for span in document.find_all("span", "esc")]
    expect_equal(sorted(set(escapes)), ["\\u202e", "\\x00", "\\x1b", "\\x7f"], "the escapes")
    hidden = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f\u202a-\u202e\u2066-\u2069]")
    expect(not hidden.search(document.text()), "a control character stands in the page")
    expect_equal(document.by_id("baseline").text(), "base<1>.json", "the baseline's name")
    expect_equal([document.by_id("count-" + change).text()
                  for change in ("new", "worse", "same", "better", "gone")],
                 ["1", "1", "3", "1", "1"], "the changes counted")
    expect_equal(table_column(document, "gone-table", "Routine"), ["<i>gone</i>"],
                 "the gone routines")
    for tag in ("b", "i", "img"):
        expect_equal(len(document.find_all(tag)), 0, f"<{tag}> elements")
    expect_equal(len(document.find_all("script")), 1, "scripts")


def check_large(document):
    expect_equal(document.by_id("routine-count").text(), str(LARGE_ROUTINES), "the routine count")
    expect_equal(document.by_id("at-or-above").text(), str(LARGE_ROUTINES),
                 "the number at or above")
    expected_bars = [0] * len(RANGES)
    for routine in range(LARGE_ROUTINES):
        complexity = large_complexity(routine)
        expected_bars[min((complexity - 1) // 5, 10) if complexity <= 100 else 11] += 1
    expect_equal([int(count) for _, count, _ in bars(document)], expected_bars, "the bars' counts")
    changes = [large_change(routine) for routine in range(LARGE_ROUTINES)]
    counts = {change: changes.count(change) for change in ("new", "worse", "same", "better")}
    expect_equal([document.by_id("count-" + change).text()
                  for change in ("new", "worse", "same", "better", "gone")],
                 [str(counts[change]) for change in ("new", "worse", "same", "better")]
                 + [str(LARGE_ROUTINES)], "the changes counted")
    # Every new and worse routine is listed; of the others, the 5000 most complex.
    listed = [change.split()[0] for change in table_column(document, "routine-table", "Change")]
    others = sorted((routine for routine in range(LARGE_ROUTINES)
                     if changes[routine] in ("same", "better")),
                    key=lambda routine: -large_complexity(routine))
    left_out = [changes[routine] for routine in others[LIST_ROWS:]]
    expect_equal({change: listed.count(change) for change in counts},
                 {"new": counts["new"], "worse": counts["worse"],
                  "same": counts["same"] - left_out.count("same"),
                  "better": counts["better"] - left_out.count("better")}, "the changes listed")
    complexities = [int(c) for c in table_column(document, "routine-table", "Complexity")]
    expect(complexities == sorted(complexities, reverse=True), "the routines are not in order")
    expect_equal(complexities[0], 150, "the highest complexity")
    line = document.by_id("routines-more").text()
    expect(line.startswith(f"{len(left_out)} more routines at or above the threshold are not "
                           f"shown: 0 new, 0 worse, {left_out.count('same')} same and "
                           f"{left_out.count('better')} better."),
           f"the line under the routines: {line!r}")
    files = LARGE_ROUTINES // ROUTINES_PER_FILE
    for table_id, more_id, more in (("file-table", "files-more", files - LIST_ROWS),
                                    ("gone-table", "gone-more", LARGE_ROUTINES - LIST_ROWS)):
        rows = document.by_id(table_id).find_all("tbody")[0].find_all("tr")
        expect_equal(len(rows), LIST_ROWS, f"rows of {table_id}")
        line = document.by_id(more_id).text()
        expect(line.startswith(f"{more} more "), f"the line under {table_id}: {line!r}")

CHECKS = {"example": check_example, "escaping": check_escaping, "large": check_large}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=sorted(CHECKS))
    parser.add_argument("page", type=pathlib.Path)
    parser.add_argument("--inputs", type=pathlib.Path)
    parser.add_argument("--screenshot", type=pathlib.Path)
    parser.add_argument("--window-size", default="1100,1000")
    argv = sys.argv[1:]
    if "--" not in argv or argv.index("--") == len(argv) - 1:
        parser.error("no command that makes the page after --")
    command = argv[argv.index("--") + 1:]
    arguments = parser.parse_args(argv[:argv.index("--")])

    chromium = shutil.which(os.environ.get("CHROMIUM", "chromium"))
    if chromium is None:
        if os.environ.get("CI") == "true":
            print("chromium is missing; scripts/setup installs it", file=sys.stderr)
            return 1
        print("chromium is missing: skipped (scripts/setup installs it)")
        return SKIPPED

    arguments.page.parent.mkdir(parents=True, exist_ok=True)
    arguments.page.unlink(missing_ok=True)  # so that a page left by an earlier run counts for none
    if arguments.inputs:
        shutil.rmtree(arguments.inputs, ignore_errors=True)
        arguments.inputs.mkdir(parents=True)
        for name, data in INPUTS.get(arguments.kind, dict)().items():
            (arguments.inputs / name).write_bytes(data)
    made = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          cwd=arguments.inputs)
    if made.returncode != 0:
        print(f"the page's command ended with status {made.returncode}: {' '.join(command)}",
              file=sys.stderr)
        return 1
    page = arguments.page.resolve()
    if not page.is_file():
        print(f"the page's command wrote no page {page}", file=sys.stderr)
        return 1
    try:
        expect(page.stat().st_size < PAGE_LIMIT, f"the page holds {page.stat().st_size} bytes")
        with tempfile.TemporaryDirectory(prefix="vorndal-chromium-") as profile:
            dom = run_browser(chromium, profile, ["--dump-dom", page.as_uri()])
            document = parse(dom)
            check_self_contained(document)
            CHECKS[arguments.kind](document)
            check_measures(chromium, profile, page, arguments.kind)
            if arguments.screenshot:
                screenshot = arguments.screenshot.resolve()
                screenshot.parent.mkdir(parents=True, exist_ok=True)
                screenshot.unlink(missing_ok=True)
                run_browser(chromium, profile, [f"--screenshot={screenshot}", "--hide-scrollbars",
                                                f"--window-size={arguments.window_size}",
                                                page.as_uri()])
                expect(screenshot.is_file()
                       and screenshot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n",
                       f"no screenshot in {screenshot}")
                print(f"screenshot: {screenshot}")
    except Failure as failure:
        print(f"{arguments.kind} page {page}: {failure}", file=sys.stderr)
        return 1
    except subprocess.TimeoutExpired as timeout:
        print(f"chromium did not end within {timeout.timeout} seconds", file=sys.stderr)
        return 1
    print(f"{arguments.kind} page {page}: as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
