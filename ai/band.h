// Band: the answer of a predictor, the bounds within which it expects the
// next number of the stream.
#ifndef AI_BAND_H_
#define AI_BAND_H_

#include "stream/number.h"

namespace ai {

struct Band {
  stream::Number lower;
  stream::Number upper;
};

inline bool operator==(Band a, Band b) { return a.lower == b.lower && a.upper == b.upper; }
inline bool operator!=(Band a, Band b) { return !(a == b); }

}  // namespace ai

#endif  // AI_BAND_H_
