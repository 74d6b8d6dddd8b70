// The reading of a line's number as adaptband takes it: whole numbers as
// they always were without --decimals; with --decimals D any decimal, in
// exponent form too, rounded to D decimals half to even. nan and inf are
// missing readings. What was rounded, missing or refused is counted, for
// one line on standard error at the end of the run.
#ifndef ADAPTBAND_MONITOR_READING_INPUT_H_
#define ADAPTBAND_MONITOR_READING_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "stream/scaled_number.h"

namespace adaptband {

struct ReadingCounts {
  std::uint64_t rounded = 0;  // taken, rounded to the decimals
  std::uint64_t missing = 0;  // nan or inf: skipped, never learnt
  std::uint64_t refused = 0;  // beyond the 64-bit range in the run's units
  std::uint64_t older = 0;    // --refuse-older: a time before the key's latest, never learnt
};

// text as a reading in the run's units (decimals: stream::kWholeNumbers or
// 0 to 18). A number, or the kind of line skipped as readScaled tells it;
// a missing reading is told by missing, its kind notNumber.
struct Reading {
  stream::ScaledRead read;
  bool missing = false;
};

// Reads text and counts what was rounded, missing or refused.
Reading readReading(std::string_view text, int decimals, ReadingCounts& counts);

// The line for standard error at the end of the run (after "adaptband: "),
// or "" when nothing was rounded, missing or refused (nor older).
std::string readingCountsText(const ReadingCounts& counts, int decimals);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_READING_INPUT_H_
