"""AdaptBand and KeyedAdaptBand: adaptband's rule, number by number or over
arrays, series and frames.

The numbers are read as the program reads them: without ``decimals``, whole
numbers (a float that holds a whole number is that number); with
``decimals=D``, decimals (more digits, or an exponent, rounded to D digits
after the point, half to even), each float read from its shortest text (the digits ``repr`` shows; a whole float from 2^53 on
as its value), so that a float written to a file with ``print`` and read by
``adaptband --decimals D`` is the same number.  The bounds come back as ints without decimals, as the floats nearest
to the program's decimal answers with them (or, with ``scaled=True``, as the
whole numbers of 10^-D the program writes).
"""

from __future__ import annotations

import decimal
import numbers
import os
from typing import Any, Dict, Hashable, Iterable, Optional, Sequence, Tuple, Union

import numpy as np

from . import _rule

Bound = Union[int, float]
Season = Union[None, int, float, str, Sequence[Union[int, float]]]

_COLUMNS = ["lower", "upper"]


def _season_text(season: Season) -> Optional[str]:
    """The periods as ``--season`` reads them: "24,168" or "24:10,168"."""
    if season is None:
        return None
    if isinstance(season, str):
        return season
    if isinstance(season, (bool, np.bool_)):
        raise TypeError(f"the season must be a period or a list of periods, not {season!r}")
    if isinstance(season, numbers.Real):
        season = [season]
    texts = []
    for period in season:
        if isinstance(period, (bool, np.bool_)) or not isinstance(period, numbers.Real):
            raise TypeError(f"a season's period must be a number such as 12 or 365.25, "
                            f"not {period!r}")
        texts.append(repr(float(period)) if not isinstance(period, numbers.Integral)
                     else str(int(period)))
    return ",".join(texts)


def _decimals_value(decimals: Optional[int]) -> int:
    if decimals is None:
        return -1
    if isinstance(decimals, (bool, np.bool_)) or not isinstance(decimals, numbers.Integral):
        raise TypeError(f"the decimals must be a whole number from 0 to 18 or None, "
                        f"not {decimals!r}")
    decimals = int(decimals)
    if not 0 <= decimals <= _rule.MOST_DECIMALS:
        raise ValueError(f"the decimals must be a whole number from 0 to 18, not {decimals}")
    return decimals


def _coverage_value(coverage: float) -> float:
    if isinstance(coverage, (bool, np.bool_)) or not isinstance(coverage, numbers.Real):
        raise TypeError(f"the coverage must be a number between 0 and 1, not {coverage!r}")
    return float(coverage)


def _is_pandas(values: Any) -> bool:
    module = type(values).__module__
    return module.startswith("pandas")


def _where(position: int, index: Any) -> str:
    if index is None:
        return f"the value at position {position}"
    return f"the value at index {index[position]!r} (position {position})"


def _scale_one(value: Any, decimals: int) -> int:
    """One number in the rule's units, or TypeError / ValueError naming it."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{value!r} is a bool, not a number")
    if isinstance(value, numbers.Integral):
        whole = int(value)
        scaled = whole * 10 ** decimals if decimals > 0 else whole
        if not -(2 ** 63) <= scaled < 2 ** 63:
            units = f" in units of 10^-{decimals}" if decimals > 0 else ""
            raise ValueError(f"{whole} is out of range (beyond 64 bits{units})")
        return scaled
    if isinstance(value, decimal.Decimal):
        nbr, fault = _rule.scale_text(str(value), decimals)
    elif isinstance(value, np.floating) and value.dtype.itemsize < 8 and decimals >= 0:
        nbr, fault = _rule.scale_text(str(value), decimals)  # its own shortest digits
    elif isinstance(value, numbers.Real):
        nbr, fault = _rule.scale_real(float(value), decimals)
    else:
        raise TypeError(f"{value!r} ({type(value).__name__}) is not a number")
    if fault:
        raise ValueError(fault)
    return nbr


def _scale_array(values: np.ndarray, decimals: int, index: Any) -> np.ndarray:
    """A one-dimensional array in the rule's units (int64), every value checked."""
    kind = values.dtype.kind
    if kind in "iu":
        if kind == "u" and values.size and values.max() > np.iinfo(np.int64).max:
            position = int(np.argmax(values > np.iinfo(np.int64).max))
            raise ValueError(f"{_where(position, index)}: {int(values[position])} is out of "
                             f"range (beyond 64 bits)")
        nbrs, position, fault = _rule.scale_wholes(values.astype(np.int64, copy=False), decimals)
    elif kind == "f" and (values.dtype.itemsize == 8 or decimals < 0):
        nbrs, position, fault = _rule.scale_reals(values.astype(np.float64, copy=False),
                                                  decimals)
    elif kind in "fO":
        nbrs = np.empty(values.size, dtype=np.int64)
        for position, value in enumerate(values):
            try:
                nbrs[position] = _scale_one(value, decimals)
            except (TypeError, ValueError) as error:
                raise type(error)(f"{_where(position, index)}: {error}") from None
        return nbrs
    else:
        raise TypeError(f"the values must be numbers (an integer or float dtype), not dtype "
                        f"{values.dtype}")
    if position >= 0:
        raise ValueError(f"{_where(position, index)}: {fault}")
    return nbrs


def _as_array(values: Any) -> Tuple[np.ndarray, Any]:
    """The values as a one-dimensional array, and their pandas index if any."""
    index = None
    if _is_pandas(values):
        import pandas as pd

        if isinstance(values, pd.DataFrame):
            raise TypeError("pass one column of the frame (frame['value']), or use "
                            "KeyedAdaptBand.bands(frame, key=..., value=...) for keyed data")
        if not isinstance(values, (pd.Series, pd.Index)):
            raise TypeError(f"the values must be an array or a Series, not "
                            f"{type(values).__name__}")
        index = values.index if isinstance(values, pd.Series) else None
        dtype = values.dtype
        if isinstance(dtype, pd.CategoricalDtype) or pd.api.types.is_bool_dtype(dtype):
            raise TypeError(f"the values must be numbers, not dtype {dtype}")
        if pd.api.types.is_extension_array_dtype(dtype) and pd.api.types.is_numeric_dtype(dtype):
            # Nullable integers and floats: a missing value becomes NaN, refused by name.
            if values.isna().any():
                array = values.to_numpy(dtype=object, na_value=np.nan)
            else:
                array = values.to_numpy(dtype=np.dtype(dtype.numpy_dtype))
        else:
            array = values.to_numpy()
    elif isinstance(values, np.ndarray):
        array = values
    elif isinstance(values, (str, bytes)):
        raise TypeError(f"the values must be numbers, not {type(values).__name__} {values!r}")
    else:
        try:
            array = np.asarray(values)
        except (TypeError, ValueError) as error:
            raise TypeError(f"the values must be an array of numbers: {error}") from None
        if array.dtype.kind not in "iufO":
            array = np.asarray(values, dtype=object)
    if array.ndim != 1:
        raise TypeError(f"the values must be one-dimensional, not of shape {array.shape}")
    if array.dtype.kind == "b":
        raise TypeError("the values must be numbers, not dtype bool")
    return array, index


class AdaptBand:
    """adaptband's rule for one stream: each number in, the band for the next out.

    Parameters
    ----------
    coverage:
        The share of bands that should hold the next number, strictly between
        0 and 1 (``adaptband -c``).
    season:
        The periods of the seasons when known: a period (``24``), a list of
        periods (``[24, 168]``), or the text of ``--season`` (``"24:10,168"``).
        None: the rule finds a period itself.
    decimals:
        None to read whole numbers; D (0 to 18) to read numbers with up to D
        digits after the point, exactly (``--decimals D``).
    center:
        The one point forecast to build the band around: ``"last"``,
        ``"smooth"``, ``"holt"``, ``"seasonal"`` or ``"ar"``; None (or
        ``"auto"``) mixes them (``--center``).

    Examples
    --------
    >>> band = AdaptBand(coverage=0.9)
    >>> band.update(100)
    (99, 101)
    """

    __slots__ = ("_rule",)

    def __init__(self, coverage: float = 0.9, season: Season = None,
                 decimals: Optional[int] = None, center: Optional[str] = None) -> None:
        if center is not None and not isinstance(center, str):
            raise TypeError(f"the center must be a name such as 'ar', or None, not {center!r}")
        self._rule = _rule.Rule(_coverage_value(coverage), center, _season_text(season),
                                _decimals_value(decimals))

    # The options, as given (the seasons with their harmonics).
    @property
    def coverage(self) -> float:
        """The share of bands that should hold the next number."""
        return self._rule.coverage

    @property
    def decimals(self) -> Optional[int]:
        """The digits after the point read, or None for whole numbers."""
        return None if self._rule.decimals < 0 else self._rule.decimals

    @property
    def center(self) -> Optional[str]:
        """The one center used, or None when they are mixed."""
        return self._rule.center

    @property
    def season(self) -> Optional[str]:
        """The seasons given, as ``--season`` would take them ("24:12,168:36"), or None."""
        seasons = self._rule.seasons
        if not seasons:
            return None
        return ",".join(f"{_rule.real_text(p)}:{k}" for p, k in seasons)

    @property
    def last_band(self) -> Optional[Tuple[Bound, Bound]]:
        """The band answered last (for the next number), or None before any number."""
        answered = self._rule.answered
        return None if answered is None else self._bounds(*answered)

    def _bounds(self, lower: int, upper: int) -> Tuple[Bound, Bound]:
        decimals = self._rule.decimals
        if decimals < 0:
            return lower, upper
        return _rule.real_of(lower, decimals), _rule.real_of(upper, decimals)

    def update(self, x: Union[int, float, decimal.Decimal]) -> Tuple[Bound, Bound]:
        """Takes the next number and returns the band (lower, upper) for the one after it.

        Raises TypeError for what is not a number, ValueError for NaN, an
        infinity or a number out of range (with ``decimals``, more digits
        after the point are rounded, half to even); the rule is then left as
        it was.
        """
        lower, upper = self._rule.take(_scale_one(x, self._rule.decimals))
        return self._bounds(lower, upper)

    def _take_scaled(self, nbrs: np.ndarray) -> np.ndarray:
        return self._rule.take_many(nbrs)

    def _bounds_array(self, scaled_bands: np.ndarray, scaled: bool) -> np.ndarray:
        decimals = self._rule.decimals
        if decimals < 0 or scaled:
            return scaled_bands
        return _rule.reals_of(scaled_bands, decimals)

    def bands(self, values: Any, *, scaled: bool = False) -> Any:
        """Takes each number in turn; returns, for each, the band for the number after it.

        ``values`` is a one-dimensional numpy array, a list, or a pandas
        Series. Every value is checked before any is taken: on a refusal
        (TypeError, ValueError naming the value and where it is) the rule is
        left as it was.

        Returns an array of shape (n, 2), lower and upper, or for a Series a
        DataFrame with columns ``lower`` and ``upper`` on the same index: the
        row of a number holds the band for the next one (``.shift(1)`` sets
        each band beside the number it was for). The bounds are int64
        without decimals, float64 with them, or with ``scaled=True`` the int64
        whole numbers of 10^-decimals that the program writes.
        """
        array, index = _as_array(values)
        nbrs = _scale_array(array, self._rule.decimals, index)
        result = self._bounds_array(self._rule.take_many(nbrs), scaled)
        if index is None:
            return result
        import pandas as pd

        return pd.DataFrame(result, index=index, columns=_COLUMNS)

    # The state, as the bytes of adaptband's state file (--state FILE).
    def to_bytes(self) -> bytes:
        """The state as the bytes ``adaptband --state FILE`` saves for these options."""
        return self._rule.to_bytes()

    @classmethod
    def from_bytes(cls, data: bytes) -> "AdaptBand":
        """The rule saved in these bytes (``to_bytes``, or a file that ``adaptband --state``
        saved for a single series), with the options saved in them."""
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"a state is bytes, not {type(data).__name__}")
        band = cls.__new__(cls)
        band._rule = _rule.Rule.from_bytes(bytes(data))
        return band

    def save(self, path: Union[str, os.PathLike]) -> None:
        """Writes the state to path, as ``adaptband --state path`` would."""
        with open(path, "wb") as file:
            file.write(self.to_bytes())

    @classmethod
    def load(cls, path: Union[str, os.PathLike]) -> "AdaptBand":
        """The rule in the state file at path (saved by ``save`` or by ``adaptband --state``)."""
        with open(path, "rb") as file:
            return cls.from_bytes(file.read())

    def __reduce__(self) -> Tuple[Any, Tuple[bytes]]:
        return (AdaptBand.from_bytes, (self.to_bytes(),))

    def __copy__(self) -> "AdaptBand":
        return AdaptBand.from_bytes(self.to_bytes())

    def __deepcopy__(self, memo: Dict[int, Any]) -> "AdaptBand":
        return self.__copy__()

    def __repr__(self) -> str:
        return (f"AdaptBand(coverage={self.coverage!r}, season={self.season!r}, "
                f"decimals={self.decimals!r}, center={self.center!r})")


def bands(values: Any, coverage: float = 0.9, season: Season = None,
          decimals: Optional[int] = None, center: Optional[str] = None, *,
          scaled: bool = False) -> Any:
    """The bands of a fresh AdaptBand over values: ``AdaptBand(...).bands(values)``."""
    return AdaptBand(coverage, season, decimals, center).bands(values, scaled=scaled)


class KeyedAdaptBand:
    """A band for each key of a keyed stream (``adaptband --keyed``): each key's
    numbers are one stream, its own AdaptBand, made with these options when the
    key first comes. Unlike the program, which forgets the least recently seen
    keys beyond ``--max-keys``, every key is kept.
    """

    __slots__ = ("_options", "_bands")

    def __init__(self, coverage: float = 0.9, season: Season = None,
                 decimals: Optional[int] = None, center: Optional[str] = None) -> None:
        AdaptBand(coverage, season, decimals, center)  # the options checked once, here
        self._options = (coverage, season, decimals, center)
        self._bands: Dict[Hashable, AdaptBand] = {}

    def __len__(self) -> int:
        return len(self._bands)

    def __contains__(self, key: Hashable) -> bool:
        return key in self._bands

    def __getitem__(self, key: Hashable) -> AdaptBand:
        return self._bands[key]

    def keys(self) -> Iterable[Hashable]:
        """The keys seen, in the order they first came."""
        return self._bands.keys()

    def _band_of(self, key: Hashable) -> AdaptBand:
        band = self._bands.get(key)
        if band is None:
            band = AdaptBand(*self._options)
            self._bands[key] = band
        return band

    def update(self, key: Hashable, x: Union[int, float, decimal.Decimal]) -> Tuple[Bound, Bound]:
        """Takes the key's next number; returns the band for the key's number after it."""
        if key in self._bands:
            return self._bands[key].update(x)
        nbr = _scale_one(x, _decimals_value(self._options[2]))  # no key made for a refusal
        band = self._band_of(key)
        return band._bounds(*band._rule.take(nbr))

    def bands(self, frame: Any, key: str, value: str, *, scaled: bool = False) -> Any:
        """Takes the frame's rows in order, each value for its key; returns a DataFrame on
        the frame's index with columns ``lower`` and ``upper``: each row's band for the
        next number of its key.

        Every value is checked before any is taken; a refusal names the
        value and its index.
        """
        import pandas as pd

        if not isinstance(frame, pd.DataFrame):
            raise TypeError(f"the frame must be a pandas DataFrame, not {type(frame).__name__}")
        for column in (key, value):
            if column not in frame.columns:
                raise KeyError(f"no column {column!r} in the frame (its columns: "
                               f"{list(frame.columns)})")
        decimals = _decimals_value(self._options[2])
        array, index = _as_array(frame[value])
        nbrs = _scale_array(array, decimals, index)
        keys = frame[key].to_numpy()
        if pd.isna(keys).any():
            position = int(np.argmax(pd.isna(keys)))
            raise ValueError(f"the key at index {index[position]!r} (position {position}) is "
                             f"missing")
        codes, uniques = pd.factorize(keys, sort=False)
        order = np.argsort(codes, kind="stable")
        starts = np.searchsorted(codes[order], np.arange(len(uniques) + 1))
        out = np.empty((len(nbrs), 2), dtype=np.int64)
        for code, name in enumerate(uniques):
            rows = order[starts[code]:starts[code + 1]]
            out[rows] = self._band_of(name)._take_scaled(np.ascontiguousarray(nbrs[rows]))
        result = out if decimals < 0 or scaled else _rule.reals_of(out, decimals)
        return pd.DataFrame(result, index=frame.index, columns=_COLUMNS)

    def __reduce__(self) -> Tuple[Any, Tuple[Any, ...]]:
        return (_keyed_from, (self._options, list(self._bands.items())))

    def __repr__(self) -> str:
        coverage, season, decimals, center = self._options
        return (f"KeyedAdaptBand(coverage={coverage!r}, season={season!r}, "
                f"decimals={decimals!r}, center={center!r}), {len(self)} keys")


def _keyed_from(options: Tuple[Any, ...], items: Sequence[Tuple[Hashable, AdaptBand]]
                ) -> KeyedAdaptBand:
    keyed = KeyedAdaptBand(*options)
    keyed._bands.update(items)
    return keyed


def bands_by_key(frame: Any, key: str, value: str, coverage: float = 0.9,
                 season: Season = None, decimals: Optional[int] = None,
                 center: Optional[str] = None, *, scaled: bool = False) -> Any:
    """The bands of a fresh KeyedAdaptBand over the frame's rows:
    ``KeyedAdaptBand(...).bands(frame, key, value)``."""
    return KeyedAdaptBand(coverage, season, decimals, center).bands(frame, key, value,
                                                                    scaled=scaled)
