// The bytes of a series as a state file holds them: the series' own, with
// the padding the compiler leaves between fields (and at their ends) set
// to zeros, so that the same numbers always save the same bytes. Padding
// holds whatever the memory held before (parts of addresses, which differ
// from run to run), and a copy of a part carries it along.
//
// The padding is known from the lists of fields in series_bytes.cc: of
// Series and AdaptiveBand, and of the parts of the centers and the scales
// within it; the calibrator clears its own (conformal::clearPadding). The
// parts of the seasons, the bands and the mixture are copied as they are. A field added to one of
// them goes into its list; the lists are checked at compile time to tile each type in order (no gap
// as wide as the alignment of the field after it, which a field left out would leave), and
// series_bytes_test.cc checks that what they clear is padding.
#ifndef ADAPTBAND_MONITOR_SERIES_BYTES_H_
#define ADAPTBAND_MONITOR_SERIES_BYTES_H_

#include "adaptband/monitor/series.h"

namespace adaptband {

// Sets the padding of series to zeros; its fields keep their values.
void clearPadding(Series& series);

// Copies series' bytes to out (sizeof(Series) bytes), the padding zeros.
void copyWithoutPadding(const Series& series, unsigned char* out);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_SERIES_BYTES_H_
