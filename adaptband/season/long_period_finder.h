// LongPeriodFinder: the period of a long season (kShortestLongPeriod to
// about 30,000 numbers: an hour's week, a minute's day or week), found
// online in a memory that does not grow with the period. The numbers are
// averaged in blocks of 4, 16, 64, 256 and 1024; each block size keeps the
// differences between its last kBlocksKept block means (one byte each, in
// units of their running scale, their running mean taken out, so that a
// trend does not count). Every kCheckEvery blocks (blocks of 16: twice
// that once the stream has run a while) the autocorrelation of a size's
// ring gives a rough period, to a fraction of a block, as its highest
// peak (as PeriodFinder picks one, a shorter peak preferred when nearly as
// high). The finest ring that spans it makes it exact and confirms it: the
// mean square difference between block means a period apart, at the five
// lags around it, dips at the period (a parabola around it for a smooth
// season, a V for one with a step), and the parabola through the least and
// its neighbours places the dip: to the number with blocks of 4 (periods up
// to 4 x 51), to a quarter of a block beyond. Blocks of 4 are looked at
// only for that. A rough period is tried at its half first; a multiple of
// the short season must dip deeper than the multiple before it, and may
// not be an alias of the short season in coarser block means.
// Constant memory; the work per number is constant on average (a few
// additions, a block's bookkeeping every 4 numbers, a ring's pass every
// kCheckEvery blocks of a size).
#ifndef ADAPTBAND_SEASON_LONG_PERIOD_FINDER_H_
#define ADAPTBAND_SEASON_LONG_PERIOD_FINDER_H_

#include <algorithm>
#include <cstdint>

#include "adaptband/season/period_finder.h"

namespace adaptband {

constexpr int kShortestLongPeriod = kLongestPeriod + 1;
constexpr int kBlockSizes = 5;  // 4, 16, 64, 256 and 1024 numbers
constexpr int kBlocksKept = 64;
// The lags next to the rough period, in blocks of 4, whose block-mean
// differences are compared for the exact period.
constexpr int kExactLags = 5;

struct BlockRing {
  double sum = 0;       // of the running sum over the current block
  double lastMean = 0;  // the block mean before
  float meanStep = 0;   // running mean of the differences between block means
  float scale = 0;      // running mean of their absolute value, the mean taken out
  float rough = 0;      // the period this size saw last, in numbers; 0 for none
  // Differences taken; the next goes at blocks mod kBlocksKept. Held below
  // 2^31 by steps of 2^30, which keep it mod kBlocksKept and kCheckEvery.
  std::uint32_t blocks = 0;
  std::int8_t ring[kBlocksKept] = {};  // in 1/16 of the scale, within 127
};

struct LongPeriodFinder {
  double level = 0;        // the sum of the differences taken, each clipped to 8 scales
  std::uint64_t seen = 0;  // numbers taken
  BlockRing rings[kBlockSizes];
  // The exact period at blocks of 4: running means of the squared
  // difference between block means firstExact + j blocks apart.
  int firstExact = 0;
  std::uint32_t exactCount = 0;
  std::uint8_t exactSize = 0;     // the size whose ring they are taken from
  std::uint8_t sinceRefusal = 0;  // looks at that size since the last refusal
  double exactSquare[kExactLags] = {};
  std::uint8_t agreed[kBlockSizes] = {};  // looks in a row at each size that agreed
  int proposed = 0;                       // a period seen once, not yet taken
  // Rough periods whose half, or which themselves, showed no dip.
  int refusedHalf = 0;
  int refused = 0;
  int shortPeriod = 0;  // the short season's, told by its finder (0 for none)
  int period = 0;       // 0: no long season found
};

// A size's blocks ended with the number just taken: the new differences
// enter the rings, and where a ring has taken kCheckEvery of them, it is
// looked at again.
void endBlocks(LongPeriodFinder& finder);

// Takes the next number's difference from the one before, in units of the
// differences' running scale. Inline, its common case: one sum and one
// addition; a block ends every 4 numbers.
inline void addDifference(LongPeriodFinder& finder, double x) {
  finder.level += std::max(-config::kClippedDifference, std::min(config::kClippedDifference, x));
  finder.rings[0].sum += finder.level;
  if (++finder.seen % 4 == 0) endBlocks(finder);
}

// The block size's ring for starting a season of this period: the finest
// that spans a whole period, or -1 for none.
int sizeSpanning(const LongPeriodFinder& finder, int period);

// The size's last block means, oldest first, in the units of the
// differences taken (up to a constant, each difference restored with the
// ring's present scale); returns how many (at most kBlocksKept).
int blockMeans(const LongPeriodFinder& finder, int size, double (&out)[kBlocksKept]);

// Numbers taken since the size's last block ended.
int sinceBlock(const LongPeriodFinder& finder, int size);

// The numbers in a block of this size.
constexpr int blockSize(int size) { return 4 << (2 * size); }

// Whether a finder filled from bytes (a saved state) holds what
// addDifference can leave: the sums and means finite and far within a
// float's range (means and scales are kept as floats), each ring's rough
// period none or one its blocks can show, its count of blocks below where
// it is held, the lags of the exact period within a ring, and the periods
// proposed, refused and found none or within the longest a ring can show.
// The conversions to whole numbers and the differences of periods it makes
// are then within range, whatever else its doubles hold.
bool isSound(const LongPeriodFinder& finder);

}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_LONG_PERIOD_FINDER_H_
