// Band: the lower and upper bound a predictor answers for the next number.
#ifndef BANDSCORE_BAND_H_
#define BANDSCORE_BAND_H_

#include "stream/number.h"

namespace bandscore {

using stream::Number;

struct Band {
  Number lower = 0;
  Number upper = 0;
};

inline bool holds(const Band& band, Number nbr) { return band.lower <= nbr && nbr <= band.upper; }

}  // namespace bandscore

#endif  // BANDSCORE_BAND_H_
