#!/usr/bin/env python3
"""Runs the README's CI steps as they stand there, so that they cannot rot.

    readme_ci_test.py README.md TOOL WORK_DIR

Each step is the indented code block that follows its marker line, `<!-- readme-ci: NAME -->`, in
the README. The steps run with `sh -e` in WORK_DIR (emptied first; nothing else is touched), with
TOOL's directory first on PATH as `vorndal-filter` and a small table as build/project.tbl: the
pull-request step before there is a main.json, the main branch's step, then the pull-request step
against its summary, once with the table unchanged and once with one routine made worse.
"""

import json
import os
import re
import shutil
import subprocess
import sys

MARKER = re.compile(r"^<!-- readme-ci: (.+?) -->$")

# A table of three routines, two at or above 15.
TABLE = (
    "FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT\r\n"
    "  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %\r\n"
    "\r\n"
    "parser               c        4   118    164     21     37     222   9  17\r\n"
    "  parse_expr     14   18      41   58     62      9     11      82 11  13\r\n"
    "  parse_stmt     57   71      52   79     86     10      6     102 10   6\r\n"
    "lexer                c        3    64     90     12     20     122   9  16\r\n"
    "  next_token    123  140      30   44     47      5      9      61  8  15\r\n"
    "  TOTALS        194  229     123  181    195     24     26     245\r\n"
)


def steps(readme):
    """The code block after each marker, by the marker's name, its indentation removed."""
    found = {}
    lines = readme.splitlines()
    for at, line in enumerate(lines):
        marker = MARKER.match(line)
        if not marker:
            continue
        block = []
        for following in lines[at + 1:]:
            if following.startswith("    "):
                block.append(following[4:])
            elif following.strip() or block:
                if following.strip():
                    break
                block.append("")
        found[marker.group(1)] = "\n".join(block).strip("\n") + "\n"
    return found


def main():
    readme_path, tool, work = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    with open(readme_path, encoding="utf-8") as readme:
        found = steps(readme.read())
    failures = []
    checks = []

    def check(condition, what):
        checks.append(what)
        if not condition:
            failures.append(what)

    for name in ("pull-request step", "main-branch step"):
        if name not in found:
            print(f"README: no code block after <!-- readme-ci: {name} -->")
            return 1

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "bin"))
    os.makedirs(os.path.join(work, "build"))
    os.symlink(os.path.abspath(tool), os.path.join(work, "bin", "vorndal-filter"))
    for name, text in found.items():
        with open(os.path.join(work, name.replace(" ", "-") + ".sh"), "w") as script:
            script.write(text)
    table = os.path.join(work, "build", "project.tbl")
    with open(table, "w", newline="") as out:
        out.write(TABLE)
    summary_page = os.path.join(work, "step-summary.md")
    environment = dict(os.environ)
    environment["PATH"] = os.path.join(work, "bin") + os.pathsep + environment.get("PATH", "")
    environment["GITHUB_STEP_SUMMARY"] = summary_page

    def run(name):
        done = subprocess.run(["sh", "-e", name.replace(" ", "-") + ".sh"], cwd=work,
                              env=environment, capture_output=True, text=True, timeout=60)
        print(f"--- {name}: status {done.returncode}\n{done.stdout}{done.stderr}", end="")
        return done

    # The first run: no baseline, so every routine at or above 15 counts.
    first = run("pull-request step")
    check(first.returncode == 3, "the first run fails the gate on the routines at or above 15")
    check("no main.json yet" in first.stdout, "the first run says there is no baseline")
    check("vorndal-filter: 2 routines at or above 15\n" in first.stderr, "the gate's line")
    for output in ("complexity.rpt", "complexity.json", "complexity.html", "complexity.md"):
        check(os.path.isfile(os.path.join(work, output)), f"the first run writes {output}")
    check(os.path.isfile(summary_page) and "## vorndal-filter" in open(summary_page).read(),
          "the Markdown summary goes to the job's page")

    main_run = run("main-branch step")
    check(main_run.returncode == 0, "the main branch's step succeeds")
    baseline = os.path.join(work, "main.json")
    if os.path.isfile(baseline):
        with open(baseline) as text:
            summary = json.load(text)
        check(summary.get("threshold") == 15, "the baseline is made at the gate's threshold")
    else:
        check(False, "the main branch's step writes main.json")

    same = run("pull-request step")
    check(same.returncode == 0, "against the baseline, an unchanged table passes")
    check("no main.json yet" not in same.stdout, "the baseline is used once it is there")

    with open(table, "w", newline="") as out:
        out.write(TABLE.replace("  parse_expr     14", "  parse_expr     16"))
    worse = run("pull-request step")
    check(worse.returncode == 3, "a routine that reaches 15 fails the job")
    check("new or worse routines at or above 15" in worse.stdout, "the step says why")
    # The baseline knows every routine, those below its threshold too: 14 on the main branch.
    check("project.tbl:5: warning: parse_expr (parser.c) has complexity 16, threshold 15, "
          "baseline 14" in worse.stderr, "the warning names the routine and what it had")

    with open(table, "w", newline="") as out:
        out.write(TABLE[:TABLE.index("  TOTALS")])
    cut = run("pull-request step")
    check(cut.returncode == 2, "a table cut short fails the job")
    check("build/project.tbl:8: no TOTALS line: the table ends before its totals" in cut.stderr,
          "and says so")

    for failure in failures:
        print(f"FAILED: {failure}")
    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
