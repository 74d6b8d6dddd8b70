"""The package against the program: over the evaluation's streams, at the
options the evaluation runs and more, every bound is the program's, to the
byte; and a state crosses between them both ways."""

from __future__ import annotations

import pathlib
import pickle
from typing import List, Optional

import numpy as np
import pytest

from numberstream import AdaptBand
from conftest import run_adaptband

# The options: the evaluation's coverages (its sweep), each center alone, and
# seasons given.
OPTIONS = ([{"coverage": p} for p in (0.5, 0.8, 0.9, 0.95, 0.99)]
           + [{"center": c} for c in ("last", "smooth", "holt", "seasonal", "ar")]
           + [{"season": 24}, {"season": [24, 168], "coverage": 0.8}])


def arguments_of(options: dict) -> List[str]:
    words = ["-c", repr(options.get("coverage", 0.9))]
    if "center" in options:
        words += ["--center", options["center"]]
    if "season" in options:
        season = options["season"]
        words += ["--season", ",".join(map(str, season if isinstance(season, list)
                                           else [season]))]
    if options.get("decimals") is not None:
        words += ["--decimals", str(options["decimals"])]
    return words


def decimal_text(scaled: int, decimals: int) -> str:
    """scaled / 10^decimals written with exactly that many digits after the point."""
    if decimals == 0:
        return str(scaled)
    sign = "-" if scaled < 0 else ""
    digits = str(abs(scaled)).rjust(decimals + 1, "0")
    return f"{sign}{digits[:-decimals]}.{digits[-decimals:]}"


def answer_text(bands: np.ndarray, decimals: Optional[int]) -> List[str]:
    if decimals is None:
        return [f"{lower} {upper}" for lower, upper in bands.tolist()]
    return [f"{decimal_text(lower, decimals)} {decimal_text(upper, decimals)}"
            for lower, upper in bands.tolist()]


def differing(ours: List[str], theirs: List[str]) -> int:
    """Bounds that differ, each line's two counted apart; a missing line is two."""
    count = 2 * abs(len(ours) - len(theirs))
    for a, b in zip(ours, theirs):
        count += sum(x != y for x, y in zip(a.split(), b.split()))
    return count


def test_every_bound_is_the_programs(programs: pathlib.Path, evaluation_streams) -> None:
    total = 0
    runs = 0
    for name, numbers in evaluation_streams.items():
        text = "".join(f"{n}\n" for n in numbers)
        array = np.array(numbers, dtype=np.int64)
        for options in OPTIONS:
            theirs = run_adaptband(programs, arguments_of(options), text).splitlines()
            ours = answer_text(AdaptBand(**options).bands(array), None)
            count = differing(ours, theirs)
            if count:
                print(f"{name} {arguments_of(options)}: {count} bounds differ")
            total += count
            runs += 1
    assert runs == len(evaluation_streams) * len(OPTIONS)
    assert total == 0, f"{total} bounds differ from the program's"


# The streams as decimals with 2 digits after the point: the program reads the
# text, the package the floats that text reads as.
def test_decimal_bounds_are_the_programs(programs: pathlib.Path, evaluation_streams) -> None:
    total = 0
    for name, numbers in evaluation_streams.items():
        texts = [decimal_text(n, 2) for n in numbers]
        reals = np.array([float(t) for t in texts])
        for options in ({"decimals": 2}, {"decimals": 2, "coverage": 0.95, "center": "ar"}):
            theirs = run_adaptband(programs, arguments_of(options),
                                   "".join(t + "\n" for t in texts)).splitlines()
            band = AdaptBand(**options)
            scaled = band.bands(reals, scaled=True)
            total += differing(answer_text(scaled, 2), theirs)
            # The floats are the nearest doubles to the program's decimals.
            floats = AdaptBand(**options).bands(reals)
            expected = np.array([[float(x) for x in line.split()] for line in theirs])
            total += int(np.sum(floats != expected))
    assert total == 0, f"{total} bounds differ from the program's"


def test_states_cross_between_the_program_and_the_package(programs: pathlib.Path,
                                                          evaluation_streams,
                                                          tmp_path: pathlib.Path) -> None:
    for name in ("hourly", "nile", "jumps"):
        numbers = evaluation_streams[name]
        half = len(numbers) // 2
        first = "".join(f"{n}\n" for n in numbers[:half])
        second = "".join(f"{n}\n" for n in numbers[half:])
        options = {"coverage": 0.8, "season": 24}
        words = arguments_of(options)
        whole = run_adaptband(programs, words, first + second).splitlines()

        # Saved by the program, resumed in Python.
        state = tmp_path / f"{name}.state"
        run_adaptband(programs, words + ["--state", str(state)], first)
        resumed = AdaptBand.load(state)
        assert resumed.coverage == 0.8 and resumed.season == "24:12"
        rest = resumed.bands(np.array(numbers[half:], dtype=np.int64))
        assert answer_text(rest, None) == whole[half:], name

        # A state loaded and saved again is the same bytes.
        assert AdaptBand.load(state).to_bytes() == state.read_bytes(), name

        # Saved by Python, resumed by the program.
        band = AdaptBand(**options)
        band.bands(np.array(numbers[:half], dtype=np.int64))
        ours = tmp_path / f"{name}.python.state"
        band.save(ours)
        assert run_adaptband(programs, words + ["--state", str(ours)],
                             second).splitlines() == whole[half:], name

        # Pickled halfway: the copy answers as one that never stopped.
        band = AdaptBand(**options)
        for n in numbers[:half]:
            band.update(n)
        copy = pickle.loads(pickle.dumps(band))
        assert [f"{lo} {hi}" for lo, hi in map(copy.update, numbers[half:])] == whole[half:]


def test_a_state_saved_with_other_options_is_refused_by_the_program(
        programs: pathlib.Path, tmp_path: pathlib.Path) -> None:
    band = AdaptBand(coverage=0.8)
    band.update(5)
    state = tmp_path / "other.state"
    band.save(state)
    import subprocess

    done = subprocess.run([str(programs / "adaptband"), "-c", "0.9", "--state", str(state)],
                          input=b"6\n", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60, check=False)
    assert done.returncode != 0
    assert b"was saved with coverage 0.8" in done.stderr


# Readings with more digits than asked (as collectors write them): the
# program rounds the text half to even, the package the floats it reads as.
def test_rounded_readings_are_the_programs(programs: pathlib.Path, evaluation_streams) -> None:
    total = 0
    for name, numbers in evaluation_streams.items():
        texts = [decimal_text(n, 4) for n in numbers]
        reals = np.array([float(t) for t in texts])
        theirs = run_adaptband(programs, ["--decimals", "2"],
                               "".join(t + "\n" for t in texts)).splitlines()
        scaled = AdaptBand(decimals=2).bands(reals, scaled=True)
        total += differing(answer_text(scaled, 2), theirs)
    assert total == 0, f"{total} bounds differ from the program's"
