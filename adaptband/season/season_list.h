// SeasonList: the periods of the seasons a user knows (12 for monthly data,
// 24 and 168 for hourly), each with the number of harmonics that draw it,
// as --season reads them: "P[:K][,P[:K]...]". A period is a decimal of at
// least 2 (365.25 is one); K, when given, is from 1 to half the period.
#ifndef ADAPTBAND_SEASON_SEASON_LIST_H_
#define ADAPTBAND_SEASON_SEASON_LIST_H_

#include "stream/value_read.h"

namespace adaptband {

constexpr int kMostPeriods = 4;
// The harmonics of all the periods together: the memory is bounded by it.
constexpr int kMostHarmonics = 48;
// Harmonics a period gets unless told: all of a short period's (half the
// period), at most this many of a long one's.
constexpr int kDefaultHarmonics = 36;
constexpr double kShortestPeriod = 2;
constexpr double kLongestKnownPeriod = 1e7;

struct SeasonList {
  int count = 0;                      // 0: no season known
  double periods[kMostPeriods] = {};  // in numbers
  int harmonics[kMostPeriods] = {};   // each period's
};

// The harmonics a period of this length gets unless told: half the period
// rounded down, at most kDefaultHarmonics.
int defaultHarmonics(double period);

// The seasons read, or the line that says why the text was refused.
using SeasonRead = stream::ValueRead<SeasonList>;

// Reads "P[:K],..." (no blanks). At most kMostPeriods periods and
// kMostHarmonics harmonics in all: the periods not told theirs get their
// default where it fits, and else share equally what the others leave.
SeasonRead readSeasons(const char* text);

}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_SEASON_LIST_H_
