"""The package on its own: the online object, the vectorised call, keyed
frames, the state, and the refusals of bad input."""

from __future__ import annotations

import copy
import re
import decimal
import pickle

import numpy as np
import pandas as pd
import pytest

from numberstream import AdaptBand, KeyedAdaptBand, bands, bands_by_key

# A stream with a season, a trend and noise, long enough for every part of the
# rule to take part.
RNG = np.random.default_rng(7)
STREAM = (1000 + 50 * np.sin(np.arange(600) * 2 * np.pi / 24) + np.arange(600)
          + RNG.normal(0, 10, 600)).round().astype(np.int64)


def test_update_and_bands_answer_alike() -> None:
    one = AdaptBand(coverage=0.8, season=24)
    online = [one.update(int(x)) for x in STREAM]
    assert bands(STREAM, coverage=0.8, season=24).tolist() == [list(b) for b in online]
    assert all(isinstance(b, int) for b in online[0])
    assert one.last_band == online[-1]
    # Mostly covering, and not for nothing: the band is far narrower than the stream's range.
    held = np.mean([lo <= y <= hi for (lo, hi), y in zip(online[:-1], STREAM[1:])])
    assert 0.7 < held < 0.9
    assert np.median([hi - lo for lo, hi in online]) < (STREAM.max() - STREAM.min()) / 4


def test_options_change_the_bands_and_are_kept() -> None:
    plain = bands(STREAM)
    assert not np.array_equal(plain, bands(STREAM, coverage=0.5))
    assert not np.array_equal(plain, bands(STREAM, center="last"))
    assert not np.array_equal(plain, bands(STREAM, season=[24, 168]))
    band = AdaptBand(coverage=0.95, season="24:4,168", decimals=1, center="ar")
    assert (band.coverage, band.season, band.decimals, band.center) == (0.95, "24:4,168:36", 1,
                                                                         "ar")
    assert repr(band) == "AdaptBand(coverage=0.95, season='24:4,168:36', decimals=1, center='ar')"


@pytest.mark.parametrize("kwargs, error, words", [
    ({"coverage": 1.0}, ValueError, "the coverage must be a number between 0 and 1, not 1"),
    ({"coverage": 0}, ValueError, "the coverage must be a number between 0 and 1, not 0"),
    ({"coverage": float("nan")}, ValueError, "not nan"),
    ({"coverage": "0.9"}, TypeError, "not '0.9'"),
    ({"center": "median"}, ValueError, "unknown center 'median'"),
    ({"center": 3}, TypeError, "not 3"),
    ({"season": 1}, ValueError, "a season's period must be from 2"),
    ({"season": [24, "x"]}, TypeError, "not 'x'"),
    ({"decimals": 19}, ValueError, "the decimals must be a whole number from 0 to 18, not 19"),
    ({"decimals": 1.5}, TypeError, "not 1.5"),
])
def test_bad_options_are_refused_by_name(kwargs, error, words) -> None:
    with pytest.raises(error, match=re.escape(words)):
        AdaptBand(**kwargs)


def test_a_series_gives_a_frame_on_its_index() -> None:
    index = pd.date_range("2024-01-01", periods=len(STREAM), freq="h")
    series = pd.Series(STREAM, index=index, name="load")
    frame = AdaptBand().bands(series)
    assert list(frame.columns) == ["lower", "upper"]
    assert frame.index.equals(index)
    assert frame.to_numpy().tolist() == bands(STREAM).tolist()
    assert frame.dtypes.tolist() == [np.int64, np.int64]


def test_decimals_read_floats_as_their_text_and_answer_floats() -> None:
    reals = STREAM / 100  # 10.07, 10.21, ...: two digits after the point
    scaled = bands(reals, decimals=2, scaled=True)
    assert scaled.tolist() == bands(STREAM, decimals=0).tolist()  # the same whole numbers
    floats = bands(reals, decimals=2)
    assert floats.dtype == np.float64
    assert floats.tolist() == (scaled / 100).tolist()
    band = AdaptBand(decimals=2)
    assert band.update(20.05) == (20.04, 20.06)
    assert band.update(decimal.Decimal("20.10")) == band.last_band
    assert isinstance(band.last_band[0], float)
    # float32 values are read from their own shortest digits (0.1, not 0.10000000149).
    assert bands(np.float32([0.1, 0.2, 0.3]), decimals=1).tolist() == \
        bands([0.1, 0.2, 0.3], decimals=1).tolist()


def test_whole_floats_and_other_integer_types_are_whole_numbers() -> None:
    expected = bands(STREAM).tolist()
    for values in (STREAM.astype(np.float64), STREAM.astype(np.int32), STREAM.astype(np.uint32),
                   list(map(int, STREAM)), pd.Series(STREAM, dtype="Int64")):
        got = bands(values)
        got = got.to_numpy() if isinstance(got, pd.DataFrame) else got
        assert got.tolist() == expected


@pytest.mark.parametrize("values, error, words", [
    ([1, 2, float("nan")], ValueError,
     "the value at position 2: nan is not a number (drop or fill missing values)"),
    (pd.Series([1.0, None, 3.0], index=["a", "b", "c"]), ValueError,
     "the value at index 'b' (position 1): nan is not a number"),
    (pd.Series([1, None, 3], dtype="Int64"), ValueError,
     "the value at index 1 (position 1): nan is not a number"),
    ([1, 2, float("inf")], ValueError, "the value at position 2: inf is not a finite number"),
    ([1, 2.5], ValueError,
     "the value at position 1: 2.5 is not a whole number (decimals=D reads D digits"),
    ([1, 2 ** 63], ValueError, "the value at position 1: 9223372036854775808 is out of range"),
    ([1, 1e19], ValueError, "the value at position 1: 1e+19 is out of range"),
    ([1, "x"], TypeError, "the value at position 1: 'x' (str) is not a number"),
    ([1, None], TypeError, "the value at position 1: None (NoneType) is not a number"),
    (np.array([True, False]), TypeError, "not dtype bool"),
    (np.array(["1", "2"]), TypeError, "not dtype <U1"),
    (pd.Series(pd.date_range("2024", periods=3)), TypeError, "not dtype datetime64"),
    (pd.Series(["a", "b"], dtype="category"), TypeError, "not dtype category"),
    (pd.DataFrame({"x": [1, 2]}), TypeError, "pass one column of the frame"),
    (np.zeros((2, 2)), TypeError, "one-dimensional, not of shape (2, 2)"),
    ("12", TypeError, "not str '12'"),
])
def test_bad_values_are_refused_by_name_and_where(values, error, words) -> None:
    band = AdaptBand()
    band.update(5)
    before = band.to_bytes()
    with pytest.raises(error) as raised:
        band.bands(values)
    assert words in str(raised.value)
    assert band.to_bytes() == before  # nothing was taken


@pytest.mark.parametrize("value, error, words", [
    (float("nan"), ValueError, "nan is not a number"),
    (True, TypeError, "True is a bool, not a number"),
    ("3", TypeError, "'3' (str) is not a number"),
    (3.5, ValueError, "3.5 is not a whole number"),
    (2 ** 70, ValueError, "is out of range (beyond 64 bits)"),
])
def test_update_refuses_a_bad_number_and_keeps_its_state(value, error, words) -> None:
    band = AdaptBand()
    band.update(5)
    before = band.to_bytes()
    with pytest.raises(error, match=re.escape(words)):
        band.update(value)
    assert band.to_bytes() == before


def test_decimals_round_more_digits_half_to_even_as_the_program_does() -> None:
    # 1.234 to 1.23, 1.235 and 1.245 to the even 1.24, 1.2e1 is 12.
    rounded = bands([1.5, 1.234, 1.235, 1.245, 1.2e1], decimals=2)
    assert (rounded == bands([1.5, 1.23, 1.24, 1.24, 12.0], decimals=2)).all()
    with pytest.raises(ValueError, match=r"out of range \(beyond 64 bits in units of 10\^-2\)"):
        bands([2 ** 62], decimals=2)


def test_a_resumed_band_answers_as_one_that_never_stopped() -> None:
    whole = bands(STREAM, season=24)
    band = AdaptBand(season=24)
    band.bands(STREAM[:300])
    for resumed in (pickle.loads(pickle.dumps(band)), AdaptBand.from_bytes(band.to_bytes()),
                    copy.deepcopy(band), copy.copy(band)):
        assert resumed.to_bytes() == band.to_bytes()
        assert resumed.bands(STREAM[300:]).tolist() == whole[300:].tolist()
    assert band.bands(STREAM[300:]).tolist() == whole[300:].tolist()


def test_save_and_load_through_a_file(tmp_path) -> None:
    band = AdaptBand(decimals=3, coverage=0.8)
    band.bands(STREAM / 1000)
    band.save(tmp_path / "state")
    loaded = AdaptBand.load(tmp_path / "state")
    assert (loaded.decimals, loaded.coverage) == (3, 0.8)
    assert loaded.update(1.5) == band.update(1.5)


@pytest.mark.parametrize("damage, words", [
    (lambda b: b"", "the bytes are not a state of adaptband"),
    (lambda b: b"x" * len(b), "the bytes are not a state of adaptband"),
    (lambda b: b[:-1], "is truncated"),
    (lambda b: b + b"\0", "has bytes after its last series"),
    (lambda b: b[:200] + bytes([b[200] ^ 1]) + b[201:], "its checksum does not match"),
])
def test_damaged_states_are_refused(damage, words) -> None:
    band = AdaptBand()
    band.bands(STREAM[:50])
    with pytest.raises(ValueError, match=words) as raised:
        AdaptBand.from_bytes(damage(band.to_bytes()))
    assert "left as it is" not in str(raised.value)  # no file is left: the bytes were given
    with pytest.raises(TypeError, match="a state is bytes"):
        AdaptBand.from_bytes("state")


def test_keyed_frames_answer_each_key_as_its_own_stream() -> None:
    hosts = np.array(["web", "db", "cache"])[RNG.integers(0, 3, len(STREAM))]
    frame = pd.DataFrame({"host": hosts, "load": STREAM},
                         index=pd.RangeIndex(100, 100 + len(STREAM)))
    keyed = KeyedAdaptBand(coverage=0.8)
    result = keyed.bands(frame, key="host", value="load")
    assert result.index.equals(frame.index)
    for host in ("web", "db", "cache"):
        rows = frame["host"] == host
        assert result[rows].to_numpy().tolist() == \
            bands(frame.loc[rows, "load"].to_numpy(), coverage=0.8).tolist()
    assert bands_by_key(frame, "host", "load", coverage=0.8).equals(result)
    assert list(keyed.keys()) == list(dict.fromkeys(hosts))

    # Online after the frame, and through a pickle, each key goes on from its state.
    again = pickle.loads(pickle.dumps(keyed))
    assert again.update("db", 1500) == keyed.update("db", 1500) == keyed["db"].last_band
    assert len(again) == 3


def test_keyed_frames_refuse_bad_rows_by_index() -> None:
    frame = pd.DataFrame({"host": ["a", "b", None], "load": [1.0, 2.0, 3.0]},
                         index=["x", "y", "z"])
    keyed = KeyedAdaptBand()
    with pytest.raises(ValueError, match=r"the key at index 'z' \(position 2\) is missing"):
        keyed.bands(frame, "host", "load")
    frame.loc["y", "load"] = float("nan")
    with pytest.raises(ValueError, match=r"the value at index 'y' \(position 1\): nan"):
        keyed.bands(frame, "host", "load")
    with pytest.raises(KeyError, match="no column 'cpu'"):
        keyed.bands(frame, "host", "cpu")
    assert len(keyed) == 0
    with pytest.raises(ValueError):
        keyed.update("a", float("nan"))
    assert "a" not in keyed


def test_floats_read_as_their_shortest_text_reads() -> None:
    """A float with decimals is the number its shortest positional text is (a
    whole float beyond 2^53 its value), at every magnitude and count of
    decimals: most are read at once, the others through their text."""
    from numberstream import _rule

    rng = np.random.default_rng(3)
    reals = np.concatenate([
        [round(float(x), int(d)) for x, d in zip(
            rng.normal(0, 1, 3000) * 10.0 ** rng.integers(-3, 16, 3000),
            rng.integers(0, 8, 3000))],
        rng.normal(0, 1, 1000) * 10.0 ** rng.integers(-20, 20, 1000),
        [0.1, 0.2, 0.3, -0.0, 0.005, 4503599627370.496, 1e-18, 9.2e16, 92233720368547758.07],
    ])
    checked = 0
    for decimals in (0, 1, 2, 3, 6, 18):
        got = [_rule.scale_real(float(x), decimals) for x in reals]
        # From 2^53 on every float is whole: read as its value.
        text = [_rule.scale_text(str(int(x)) if abs(x) >= 2 ** 53 else
                                 np.format_float_positional(x, unique=True, trim="-"), decimals)
                for x in reals]
        for x, (nbr, fault), (expected, expected_fault) in zip(reals, got, text):
            assert nbr == expected, (x, decimals, fault, expected_fault)
            checked += nbr is not None
    assert checked > 5000
