"""The built programs the package is checked against: adaptband, and evaluate
for the evaluation's streams.

They are found by $NUMBERSTREAM_BIN (the folder of the built programs, as
.ci/run sets it), else in the newest build/*/bin of the repository. Without
them the tests against the program are skipped, unless
$NUMBERSTREAM_REQUIRE_PROGRAMS is 1, when they fail: continuous integration
sets it, so that a run that checked nothing against the program cannot pass.
"""

from __future__ import annotations

import os
import pathlib
import subprocess
from typing import Dict, List

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def _bin_folder() -> pathlib.Path | None:
    given = os.environ.get("NUMBERSTREAM_BIN")
    if given:
        return pathlib.Path(given)
    found = [p.parent for p in REPOSITORY.glob("build/*/bin/adaptband")
             if (p.parent / "evaluate").exists()]
    if not found:
        return None
    return max(found, key=lambda folder: (folder / "adaptband").stat().st_mtime)


@pytest.fixture(scope="session")
def programs() -> pathlib.Path:
    folder = _bin_folder()
    missing = folder is None or not all((folder / name).exists()
                                        for name in ("adaptband", "evaluate"))
    if missing:
        message = (f"no built adaptband and evaluate (set NUMBERSTREAM_BIN to the folder of "
                   f"the built programs; looked in {folder or REPOSITORY / 'build/*/bin'})")
        if os.environ.get("NUMBERSTREAM_REQUIRE_PROGRAMS") == "1":
            pytest.fail(message)
        pytest.skip(message)
    return folder


def run_adaptband(programs: pathlib.Path, arguments: List[str], text: str) -> str:
    """adaptband's standard output for this input; it must exit with 0."""
    done = subprocess.run([str(programs / "adaptband"), *arguments], input=text.encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300,
                          check=False)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout.decode()


# The evaluation's streams (doc/evaluation.md): every generator of evaluate at
# its default length and seed, and the real series of examples/.
GENERATORS = ["walk", "trend", "seasonal", "shift", "jumps", "constant", "regimes",
              "alternation", "hourly", "fivemin", "minute", "shiftstorm"]
REAL_SERIES = ["co2", "sunspots", "nile", "elnino", "unemployment"]
EVALUATION_LENGTH = 10000


@pytest.fixture(scope="session")
def evaluation_streams(programs: pathlib.Path) -> Dict[str, List[int]]:
    streams: Dict[str, List[int]] = {}
    for name in GENERATORS:
        done = subprocess.run([str(programs / "evaluate"), "--generate", name, "--length",
                               str(EVALUATION_LENGTH), "--seed", "1"],
                              stdout=subprocess.PIPE, timeout=300, check=True)
        streams[name] = [int(line) for line in done.stdout.decode().split()]
    for name in REAL_SERIES:
        text = (REPOSITORY / "examples" / f"{name}.txt").read_text()
        streams[name] = [int(line) for line in text.split()]
    assert all(len(numbers) > 50 for numbers in streams.values())
    return streams
