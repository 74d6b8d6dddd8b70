"""The scoring and the protocol of tools/peer-eval, on made-up series whose
figures are worked out by hand. The peers themselves (statsforecast, River)
are not needed: only the functions that every method is scored by."""

from __future__ import annotations

import math
import pathlib
import sys
import types

import numpy as np
import pytest

from numberstream import AdaptBand

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "peer-eval"


def _load():
    """tools/peer-eval as a module (its name has no .py, so it is not imported)."""
    module = types.ModuleType("peer_eval")
    module.__file__ = str(SCRIPT)
    sys.modules["peer_eval"] = module  # for the dataclasses it defines
    exec(compile(SCRIPT.read_text(), str(SCRIPT), "exec"), module.__dict__)
    return module


peers = _load()


def test_interval_score_by_hand():
    # alpha = 0.2: a miss costs 2 / 0.2 = 10 times its distance.
    lower = [10, 10, 10, 10]
    upper = [20, 20, 20, 14]
    x = [15, 20, 7, 16]
    # widths 10, 10, 10, 4; misses 0, 0 (on the bound), 3 below, 2 above.
    assert list(peers.intervalScores(lower, upper, x, 0.2)) == [10, 10, 40, 24]
    mean, held, count = peers.score(lower, upper, x, 0.8)
    assert mean == pytest.approx(21.0)
    assert (held, count) == (2, 4)


def test_outward_rounds_lower_down_and_upper_up():
    assert peers.outward(-2.5, 3.25) == (-3, 4)
    assert peers.outward(4.0, 4.0) == (4, 4)


@pytest.mark.parametrize("n, periods, first, step, refits", [
    (59, (), 30, 10, [30, 40, 50]),             # r0 = 30, K = 10
    (59, (4.0,), 30, 10, [30, 40, 50]),         # 2 x 4 is under 30
    (144, (12.0,), 30, 15, list(range(30, 144, 15))),   # K = ceil(144 / 10)
    (1008, (24.0, 168.0), 336, 101, list(range(336, 1008, 101))),  # 2 x the largest
])
def test_corpus_protocol(n, periods, first, step, refits):
    protocol = peers.Protocol.corpus(n, periods)
    assert (protocol.first, protocol.step) == (first, step)
    assert list(protocol.refits()) == refits
    assert protocol.count() == n - first


def test_tenths_protocol_is_that_of_the_models_script():
    protocol = peers.Protocol.tenths(4000)
    assert (protocol.first, protocol.step, protocol.count()) == (400, 400, 3600)
    assert list(protocol.refits())[-1] == 3600
    assert peers.Protocol.tenths(50).first == 8


def test_adaptband_bands_are_those_for_the_numbers_scored():
    rng = np.random.default_rng(3)
    y = np.cumsum(rng.integers(-20, 21, 80)) + 500
    protocol = peers.Protocol.corpus(len(y), ())
    bands = peers.adaptbandBands(y, (), protocol)
    for P in peers.LEVELS:
        band = AdaptBand(coverage=P)
        for t in range(protocol.first):
            band.update(int(y[t]))
        # The band answered after number first (1-based) is for number first + 1.
        assert (bands[P][0][0], bands[P][1][0]) == band.last_band
        assert len(bands[P][0]) == protocol.count()


def test_fourier_terms_leave_out_the_zero_sine():
    terms = peers.fourierTerms(8, (4.0,))
    # k = 1: sin and cos; k = 2 = 4 / 2: cos only (its sine is zero).
    assert terms.shape == (8, 3)
    assert terms[:, 2] == pytest.approx([-1, 1] * 4)
    assert terms[0, 0] == pytest.approx(1.0)


def test_river_features_read_only_numbers_seen():
    y = np.array([5, 7, 4, 10, 12, 11])
    # Forecasting the sixth number from the first five.
    x = peers.riverFeatures(y, 5, (3.0,))
    assert x == {"d1": 2.0, "d2": 6.0, "d3": -3.0, "s3": -3.0}
    early = peers.riverFeatures(y, 1, (3.0,))
    assert early == {"d1": 0.0, "d2": 0.0, "d3": 0.0, "s3": 0.0}


def test_geometric_mean_leaves_out_ratios_that_cannot_be_logged():
    assert peers.geometricMean([2.0, 8.0]) == pytest.approx(4.0)
    assert peers.geometricMean([2.0, 8.0, 0.0, math.inf]) == pytest.approx(4.0)
    assert math.isnan(peers.geometricMean([]))
