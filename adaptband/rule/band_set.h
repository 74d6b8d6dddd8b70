// BandSet: the bands of every center side by side, one array a quantity
// (band i at index i of each), so that each step is one pass over the
// arrays without branches, which the compiler turns into vector
// instructions. Band i moves exactly as an ExpertBand made with the same
// weight and cap and given the same centers and numbers, as long as its
// unit is 1. A band's scale counts its center's errors in its unit, which
// its owner may set before each answer: a relative band, whose unit is the
// size of the numbers, keeps a scale that is a share of that size, so that
// its width grows and shrinks with the level (errors in proportion to the
// level: a multiplicative error, as of a rate or a count).
#ifndef ADAPTBAND_RULE_BAND_SET_H_
#define ADAPTBAND_RULE_BAND_SET_H_

#include <algorithm>
#include <cmath>

#include "adaptband/numeric/pair.h"
#include "adaptband/numeric/running_scale.h"
#include "adaptband/rule/center_table.h"
#include "adaptband/rule/expert_band.h"

namespace adaptband {

constexpr int kSetBands = kBands;  // one a band of the table of centers

struct BandSet {
  double weight[kSetBands] = {};         // each scale's weight on the newest error
  double cap[kSetBands] = {};            // and its cap in scales
  double scale[kSetBands] = {};          // running means of each center's errors, in units
  double unit[kSetBands] = {};           // each band's unit, 1 unless its owner sets it
  double lowerQuantile[kSetBands] = {};  // offsets in scales
  double upperQuantile[kSetBands] = {};
  double center[kSetBands] = {};  // each band's center, set by its owner
  double lower[kSetBands] = {};   // the offsets from the last number that
  double upper[kSetBands] = {};   // each band answered, from answerOffsets
  // Every band takes its errors from the same numbers: whether one has come,
  // and how many have while a scale still averages them plainly.
  bool started = false;
  double count = 0;
  bool warm = false;  // once every weight times count is at least 1
};

// Bands as makeExpertBand makes them, band i with weight[i] and cap[i].
BandSet makeBandSet(double halfMiscoverage, const double weight[kSetBands],
                    const double cap[kSetBands]);

// Each band's offsets from the last number around its center, kept in
// lower and upper; a pair at a time, as they are read.
inline void answerOffsets(BandSet& set) {
  for (int i = 0; i < kSetBands; i += 2) {
    const Pair center = loadPair(set.center + i);
    const Pair scale = loadPair(set.scale + i) * loadPair(set.unit + i);
    storePair(set.lower + i, center - loadPair(set.lowerQuantile + i) * scale);
    storePair(set.upper + i, center + loadPair(set.upperQuantile + i) * scale);
  }
}

// Whether dy is a jump for band i: as isJump for an ExpertBand, its scale
// taken in units.
inline bool isJump(const BandSet& set, int i, double dy) {
  return set.started &&
         std::fabs(dy - set.center[i]) > config::kJump * std::max(1.0, set.scale[i] * set.unit[i]);
}

// The scales start their plain means over, each as it stands counting as
// heldAs errors: with 0 the next error sets each; with 64 the next moves
// each by 1/65 of the way to it, the one after by 1/66, and so on, until
// the plain mean's weight falls to the scale's own.
void restartScales(BandSet& set, double heldAs);

// The least of the bands' scales taken in units, each at least 1.
double leastDivisor(const BandSet& set);

// Every band learns from dy as update does an ExpertBand, given the offsets
// it answered and its center (its scale takes the error divided by its
// unit, capped at cap scales in units); first each band's interval score
// for dy, given the penalty 2 / alpha, goes to scores (as
// intervalScoreWithPenalty for the offsets it answered): one pass over the
// offsets serves both.
void update(BandSet& set, double dy, double halfMiscoverage, double penalty,
            double scores[kSetBands]);

// Whether a set filled from bytes (a saved one) holds bools that are bools
// and each band's weight and cap as made has them.
bool isSound(const BandSet& set, const BandSet& made);

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_BAND_SET_H_
