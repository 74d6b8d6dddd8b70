// Band: the answer of a predictor, the lower and upper bound within which it
// expects the next number of the stream; both bounds belong to the band.
#ifndef STREAM_BAND_H_
#define STREAM_BAND_H_

#include "stream/number.h"

namespace stream {

struct Band {
  Number lower = 0;
  Number upper = 0;
};

inline bool operator==(Band a, Band b) { return a.lower == b.lower && a.upper == b.upper; }
inline bool operator!=(Band a, Band b) { return !(a == b); }

// Whether nbr lies in the band, bounds included.
inline bool holds(const Band& band, Number nbr) { return band.lower <= nbr && nbr <= band.upper; }

}  // namespace stream

#endif  // STREAM_BAND_H_
