#!/usr/bin/env python3
"""The cost a number of the package's vectorised call beside the rule's own.

    python bench/python_benchmark.py [--numbers N] [--repeat R]

with the package installed (pip install .).

The rule's own time is its loop in C++ over numbers already in its units,
keeping nothing of its answers (Rule.run_only); each vectorised call reads
the values (checks and converts them), runs the rule and builds the answer
(an array, or a DataFrame on the Series' index). Each is the best of R runs
on a fresh band, in nanoseconds a number, with its ratio to the rule's own
(the aim is at most 1.5). Each case makes its input inside the timing, as
a caller would.
"""

from __future__ import annotations

import argparse
import time

import numpy as np
import pandas as pd

from numberstream import AdaptBand
from numberstream import _rule


def stream(count: int) -> np.ndarray:
    """Hourly readings: a daily season, a slow trend and noise, as whole numbers."""
    rng = np.random.default_rng(1)
    hours = np.arange(count)
    values = (5000 + 400 * np.sin(hours * 2 * np.pi / 24) + hours * 0.01
              + rng.normal(0, 60, count))
    return values.round().astype(np.int64)


def best(run, repeat: int) -> float:
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--numbers", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=5)
    options = parser.parse_args()
    n = options.numbers
    wholes = stream(n)
    index = pd.date_range("2024-01-01", periods=n, freq="h")
    cases = [
        ("int64 array", lambda: AdaptBand().bands(wholes)),
        ("float64 array", lambda: AdaptBand().bands(wholes.astype(np.float64))),
        ("float64 array, decimals=2", lambda: AdaptBand(decimals=2).bands(wholes / 100)),
        ("Series on a DatetimeIndex", lambda: AdaptBand().bands(pd.Series(wholes, index=index))),
        ("Series, decimals=2", lambda: AdaptBand(decimals=2).bands(pd.Series(wholes / 100,
                                                                             index=index))),
    ]
    rule = best(lambda: _rule.Rule(0.9, None, None, -1).run_only(wholes), options.repeat)
    rule_ns = rule / n * 1e9
    print(f"{n} numbers, best of {options.repeat}")
    print(f"{'call':<28} {'ns a number':>12} {'ratio':>6}")
    print(f"{'the rule alone':<28} {rule_ns:>12.1f} {1.0:>6.2f}")
    for name, run in cases:
        ns = best(run, options.repeat) / n * 1e9
        print(f"{name:<28} {ns:>12.1f} {ns / rule_ns:>6.2f}")


if __name__ == "__main__":
    main()
