"""numberstream: adaptband's prediction bands from Python.

Each number taken, the band (lower, upper) that should hold the next one the
share of the time asked for, by the same rule and with the same answers, to
the byte, as the program ``adaptband``:

>>> from numberstream import AdaptBand
>>> band = AdaptBand(coverage=0.9)
>>> [band.update(x) for x in (10, 12, 11)][-1]  # doctest: +SKIP

``AdaptBand.bands`` runs it over a numpy array or a pandas Series,
``KeyedAdaptBand.bands`` over a DataFrame with a key column, and a state
pickles, or saves as the bytes of ``adaptband --state FILE``.
"""

from ._adaptband import AdaptBand, KeyedAdaptBand, bands, bands_by_key

__all__ = ["AdaptBand", "KeyedAdaptBand", "bands", "bands_by_key"]
__version__ = "0.1.0"
