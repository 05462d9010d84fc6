#!/usr/bin/env python3
"""Validates real summaries against the summary's JSON Schema, and checks that the schema refuses
summaries that break its rules, so that a schema that takes anything cannot pass. The summaries are
those the samples program writes and, given the tool, those the tool writes of the worked example,
alone and against its own summary.

    summary_schema_test.py SCHEMA SAMPLES_PROGRAM FIXTURES_DIR [TOOL]

Exits 77 (skipped) when the jsonschema module is missing, but fails in CI (CI=true), where
scripts/setup installs it.
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema missing: the summaries were not validated (run scripts/setup)")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


def refusals(base):
    """Summaries that each break one rule of the schema, made from `base` (one with a baseline)."""
    def changed(edit):
        summary = copy.deepcopy(base)
        edit(summary)
        return summary

    def first_row(summary):
        return summary["rows"][0]

    yield "no version", changed(lambda s: s.pop("version"))
    yield "version 2", changed(lambda s: s.update(version=2))
    yield "no below", changed(lambda s: s.pop("below"))
    yield "a below entry of three", changed(lambda s: s["below"][0].pop())
    yield "a below entry's complexity as text", changed(
        lambda s: s["below"][0].__setitem__(2, "3"))
    yield "bytes in upper case", changed(lambda s: first_row(s).update(routine_bytes="FF"))
    yield "a below file without ext", changed(lambda s: s["below_files"][0].pop("ext"))
    yield "a baseline without better_rows", changed(lambda s: s["baseline"].pop("better_rows"))
    yield "a better row that is worse", changed(
        lambda s: s["baseline"]["better_rows"][0].update(change="worse"))
    yield "an unknown member", changed(lambda s: s.update(extra=1))
    yield "eleven ranges", changed(lambda s: s["profile"].pop())
    yield "a range's bound", changed(lambda s: s["profile"][11].update(high=1000))
    yield "a count below 0", changed(lambda s: s["profile"][0].update(count=-1))
    yield "a row without ext", changed(lambda s: first_row(s).pop("ext"))
    yield "ext null beside a file", changed(lambda s: first_row(s).update(ext=None))
    yield "nine columns", changed(lambda s: first_row(s)["columns"].pop())
    yield "a column that is text", changed(lambda s: first_row(s)["columns"].__setitem__(0, "14"))
    yield "an unknown change", changed(lambda s: first_row(s).update(change="newer"))
    yield "a new row with a baseline complexity", changed(
        lambda s: first_row(s).update(change="new", baseline_complexity=3))
    yield "a worse row without one", changed(
        lambda s: first_row(s).update(change="worse", baseline_complexity=None))
    yield "a row without its change", changed(lambda s: first_row(s).pop("change"))
    yield "a change without a baseline", changed(lambda s: s.pop("baseline"))
    yield "a baseline without gone_rows", changed(lambda s: s["baseline"].pop("gone_rows"))
    yield "a language", changed(lambda s: s.update(language="c"))
    yield "a threshold above 32767", changed(lambda s: s.update(threshold=40000))


def main():
    schema_path, samples_program, fixtures = sys.argv[1:4]
    tool = sys.argv[4] if len(sys.argv) > 4 else None
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = 0

    with tempfile.TemporaryDirectory() as out:
        subprocess.run([samples_program, fixtures, out], check=True)
        if tool:
            example = os.path.join(fixtures, "EXAMPLE.TBL")
            alone = os.path.join(out, "tool_alone.json")
            subprocess.run([tool, "-t", "10", "-o", os.devnull, "--json=" + alone, example],
                           check=True)
            subprocess.run([tool, "-t", "10", "-o", os.devnull, "--baseline=" + alone,
                            "--json=" + os.path.join(out, "tool_against_itself.json"), example],
                           check=True)
        names = sorted(os.listdir(out))
        if len(names) < (8 if tool else 6):
            print(f"only {len(names)} summaries written: {names}")
            return 1
        summaries = {}
        for name in names:
            with open(os.path.join(out, name), "rb") as f:
                text = f.read()
            if not text.endswith(b"}\n"):
                print(f"{name}: does not end in one object and LF")
                failures += 1
            summaries[name] = json.loads(text.decode("utf-8"))
            for error in validator.iter_errors(summaries[name]):
                print(f"{name}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
                failures += 1

    base = summaries["changed.json"]
    changes = {row["change"] for row in base["rows"]}
    if (changes != {"new", "worse", "same", "better"} or not base["baseline"]["gone_rows"]
            or not base["baseline"]["better_rows"] or not base["below"]):
        print(f"changed.json does not show every kind of change: {changes}")
        failures += 1
    for what, summary in refusals(base):
        if validator.is_valid(summary):
            print(f"the schema takes {what}")
            failures += 1

    print(f"{len(names)} summaries validated, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
