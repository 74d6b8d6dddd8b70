#!/usr/bin/env python3
"""Runs tools/corpus-eval on the fixture corpus of testdata/corpus and checks
its table and CSV against figures worked out here: adaptband run on each
series directly, its bands scored on numbers r0+1..n, the ratios to the
fixture's model scores taken by hand, a score of 0 counted as 1/(2 scored).
The constant series is answered exactly (500 500) after its first number,
so its score is 0: against the exact arima it counts 1, against ets 0.5 it
counts (1/40)/0.5.

usage: corpus_eval_test.py TOOL BIN FIXTURE
"""
import csv
import math
import os
import statistics
import subprocess
import sys
import tempfile

TOOL, BIN, FIXTURE = sys.argv[1:4]
ADAPTBAND = os.path.join(BIN, "adaptband")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def readFixture():
    series = {}
    with open(os.path.join(FIXTURE, "fixture.tsv")) as source:
        next(source)
        for line in source:
            ident, periods, _, numbers = line.rstrip("\n").split("\t")
            series[ident] = {"periods": periods, "numbers": [int(w) for w in numbers.split()],
                             "models": {}}
    with open(os.path.join(FIXTURE, "fixture-models.tsv")) as source:
        next(source)
        for line in source:
            fields = line.rstrip("\n").split("\t")
            one = series[fields[0]]
            one["r0"] = int(fields[2])
            if fields[6] != "NA":
                one["models"][(fields[3], fields[4])] = (float(fields[5]), float(fields[6]))
    return {ident: one for ident, one in series.items() if one["models"]}


def answers(numbers, extra):
    done = subprocess.run([ADAPTBAND] + extra, input="".join("%d\n" % n for n in numbers),
                          capture_output=True, text=True, check=True, timeout=60)
    return [tuple(int(w) for w in line.split()) for line in done.stdout.splitlines()]


def scored(numbers, bands, r0, level):
    """Hits and mean interval score of the band answered after number t for t+1."""
    alpha = {"0.9": 0.1, "0.8": 0.2}[level]
    hits, total = 0, 0.0
    for t in range(r0 + 1, len(numbers) + 1):  # numbers counted from 1
        lower, upper = bands[t - 2]
        y = numbers[t - 1]
        total += upper - lower + 2 / alpha * (max(lower - y, 0) + max(y - upper, 0))
        hits += lower <= y <= upper
    return hits, total / (len(numbers) - r0)


def groupOf(periods):
    return {"12": "monthly", "4": "quarterly"}.get(periods, "other")


def expectedRows(series, variant, level):
    """Per series: group, the scores, hits and the best model's coverage."""
    rows = []
    for ident, one in series.items():
        extra = ["-c", level]
        if variant == "season" and one["periods"] != "-":
            extra += ["--season", one["periods"]]
        bands = answers(one["numbers"], extra)
        count = len(one["numbers"]) - one["r0"]
        hits, score = scored(one["numbers"], bands, one["r0"], level)
        models = {m: v for (m, lv), v in one["models"].items() if lv == level}
        best = min(models, key=lambda m: models[m][1])
        rows.append({"id": ident, "group": groupOf(one["periods"]), "score": score,
                     "hits": hits, "scored": count, "models": models, "best": models[best]})
    return rows


def floor(score, count):
    return score if score > 0 else 1 / (2 * count)


def geometric(ratios):
    return math.exp(sum(math.log(r) for r in ratios) / len(ratios))


def expectedCells(rows):
    cells = {}
    own = [floor(r["score"], r["scored"]) for r in rows]
    cells["best"] = geometric([o / floor(r["best"][1], r["scored"]) for o, r in zip(own, rows)])
    for model in ("ets", "arima", "stl"):
        ratios = [o / floor(r["models"][model][1], r["scored"])
                  for o, r in zip(own, rows) if model in r["models"]]
        cells[model] = geometric(ratios) if ratios else None
    cells["below"] = sum(r["score"] <= r["best"][1] for r in rows) / len(rows)
    total = sum(r["scored"] for r in rows)
    cells["coverage"] = sum(r["hits"] for r in rows) / total
    cells["bestCoverage"] = sum(r["best"][0] * r["scored"] for r in rows) / total
    shares = [r["hits"] / r["scored"] for r in rows]
    cells["median"] = statistics.median(shares)
    return cells


def tableRows(text, heading):
    """The rows of the table under a line starting with heading: (P, group) -> cells."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(heading))
    rows = {}
    for line in lines[start + 4:]:
        if not line.startswith("| 0."):
            break
        cells = [c.strip() for c in line.strip("|").split("|")]
        rows[(cells[0], cells[1])] = cells
    return rows


def number(cell):
    return None if cell == "–" else float(cell.split()[0].rstrip("%"))


with tempfile.TemporaryDirectory() as scratch:
    csvPath = os.path.join(scratch, "series.csv")
    done = subprocess.run([TOOL, "--corpus", FIXTURE, "--bin", BIN, "--jobs", "2", "--csv",
                           csvPath], capture_output=True, text=True, timeout=300)
    check(done.returncode == 0, "exit status %d: %s" % (done.returncode, done.stderr))
    report = done.stdout
    check("3 of the 4 series of `fixture.tsv`" in report, "f-short, without model rows, is out")
    check("stl at 0.8 on 1 series" in report, "the NA score of stl is named")
    series = readFixture()

    constant = answers(series["f-constant"]["numbers"], ["-c", "0.9"])
    check(constant[1:] == [(500, 500)] * 29, "the constant series is answered exactly")

    with open(csvPath) as source:
        csvRows = {(r["id"], r["variant"], r["P"]): r for r in csv.DictReader(source)}
    for variant, heading in (("plain", "Alone:"), ("season", "Told the period")):
        table = tableRows(report, heading)
        for level in ("0.9", "0.8"):
            rows = expectedRows(series, variant, level)
            for r in rows:
                key = (r["id"], variant if groupOf(series[r["id"]]["periods"]) != "other" else
                       "plain", level)
                line = csvRows.get(key)
                check(line is not None, "a CSV row for %s" % (key,))
                if line:
                    check(int(line["hits"]) == r["hits"], "hits of %s" % (key,))
                    check(math.isclose(float(line["interval_score"]), r["score"], rel_tol=1e-5),
                          "score of %s: %s, expected %.6g" % (key, line["interval_score"],
                                                              r["score"]))
            for group in ("monthly", "quarterly", "other", "all"):
                chosen = [r for r in rows if group == "all" or r["group"] == group]
                cells = expectedCells(chosen)
                got = table.get((level, group))
                check(got is not None, "a row %s %s %s" % (variant, level, group))
                if got is None:
                    continue
                what = "%s P %s %s" % (variant, level, group)
                check(int(got[2]) == len(chosen), what + ": series")
                for column, name in ((3, "best"), (4, "ets"), (5, "arima"), (6, "stl")):
                    value = number(got[column])
                    if cells[name] is None:
                        check(value is None, "%s: ÷ %s is –" % (what, name))
                    else:
                        check(value is not None and abs(value - cells[name]) <= 0.0005,
                              "%s: ÷ %s %s, expected %.4f" % (what, name, got[column],
                                                              cells[name]))
                check(abs(number(got[7]) - 100 * cells["below"]) <= 0.05, what + ": at or below")
                coverage = got[8].replace("(", "").replace(")", "").replace("%", "").split()
                check(abs(float(coverage[0]) - 100 * cells["coverage"]) <= 0.05,
                      what + ": coverage")
                check(abs(float(coverage[1]) - 100 * cells["bestCoverage"]) <= 0.05,
                      what + ": the models' coverage")
                check(abs(number(got[9]) - 100 * cells["median"]) <= 0.05, what + ": median")
    other = tableRows(report, "Alone:")[("0.9", "other")]
    check(other[3] == "1.000" and other[4] == "0.050" and other[5] == "1.000",
          "exact bands against an exact model count 1, against ets 0.5 (1/40)/0.5")

    missing = subprocess.run([TOOL, "--corpus", os.path.join(scratch, "none"), "--bin", BIN],
                             capture_output=True, text=True, timeout=60)
    check(missing.returncode == 2 and "no corpus at" in missing.stderr, "a missing corpus")
    jobs = subprocess.run([TOOL, "--corpus", FIXTURE, "--bin", BIN, "--jobs", "7"],
                          capture_output=True, text=True, timeout=60)
    check(jobs.returncode == 2 and "--jobs" in jobs.stderr, "at most 6 jobs")
    failing = subprocess.run([TOOL, "--corpus", FIXTURE, "--program", "false", "--no-season"],
                             capture_output=True, text=True, timeout=60)
    check(failing.returncode == 1 and failing.stdout.count("exit status 1") == 6,
          "a failing program: each run listed, status 1")

print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
