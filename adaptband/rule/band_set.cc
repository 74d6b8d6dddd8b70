/*
 * Learns the widths of kSetBands bands from a stream of numbers, two bands at a time. For each
 * number the owner sets the centers (and units), answerOffsets fills lower and upper from them,
 * and update scores those offsets before it moves the quantiles and scales. So update needs the
 * offsets and centers still as they were answered. The count and the two flags are shared by the
 * whole set, since every band sees the same numbers.
 */
#include "adaptband/rule/band_set.h"

#include "adaptband/numeric/pair.h"
#include "stream/loaded_bytes.h"

namespace adaptband {
namespace {

// The weight each scale gives the newest error while some scale is not yet
// warm: 1 / count while that is the larger (a plain mean of the first
// errors), its own weight after.
void errorWeights(BandSet& set, double out[kSetBands]) {
  // Counted before it is used, so the newest error is in the mean: the second error weighs 1/2,
  // and after a restart held as 64 the next weighs 1/65.
  set.count += 1;
  const double plain = 1 / set.count;
  bool warm = true;
  for (int i = 0; i < kSetBands; ++i) {
    // A weight of 1/16 takes over at a count of 16, where both weights are equal, so the change
    // makes no jump.
    const bool own = set.weight[i] * set.count >= 1;
    out[i] = own ? set.weight[i] : plain;
    warm = warm && own;
  }
  set.warm = warm;
}

}  // namespace

BandSet makeBandSet(double halfMiscoverage, const double weight[kSetBands],
                    const double cap[kSetBands]) {
  BandSet set;
  for (int i = 0; i < kSetBands; ++i) {
    const ExpertBand band = makeExpertBand(halfMiscoverage, weight[i], cap[i]);
    set.weight[i] = weight[i];
    set.unit[i] = 1;
    set.cap[i] = cap[i];
    set.lowerQuantile[i] = band.lowerQuantile;
    set.upperQuantile[i] = band.upperQuantile;
  }
  return set;
}

void restartScales(BandSet& set, double heldAs) {
  set.count = heldAs;
  set.warm = false;
}

double leastDivisor(const BandSet& set) {
  Pair least = loadPair(set.scale) * loadPair(set.unit);
  for (int i = 2; i < kSetBands; i += 2) {
    least = atMost(least, loadPair(set.scale + i) * loadPair(set.unit + i));
  }
  const double lane = least[1] < least[0] ? least[1] : least[0];
  return lane > 1 ? lane : 1;
}

void update(BandSet& set, double dy, double halfMiscoverage, double penalty,
            double scores[kSetBands]) {
  static_assert(kSetBands % 2 == 0, "the bands go in pairs");
  // A side's step: kQuantileStep (miss - half miscoverage), miss 1 or 0,
  // a miss beyond the side by more than kMissSlack.
  const Pair missStep = bothOf(config::kQuantileStep * (1 - halfMiscoverage));
  const Pair holdStep = bothOf(config::kQuantileStep * (0 - halfMiscoverage));
  const Pair y = bothOf(dy);
  const Pair slack = bothOf(kMissSlack);
  const Pair zero = bothOf(0);
  const Pair largest = bothOf(config::kLargestQuantile);
  const Pair p = bothOf(penalty);
  for (int i = 0; i < kSetBands; i += 2) {
    const Pair lower = loadPair(set.lower + i);
    const Pair upper = loadPair(set.upper + i);
    // The score is the width plus the penalty times the overshoot, without the slack: offsets -2
    // and 3, a number of 5 and a penalty of 20 give 5 + 20 * 2 = 45.
    Pair score = upper - lower;
    score += p * atLeast(zero, lower - y);
    score += p * atLeast(zero, y - upper);
    storePair(scores + i, score);
    // With a half miscoverage of 0.05 a miss adds 0.95 of a step and a hold takes off 0.05, so a
    // side stays level when 1 number in 20 misses it.
    const Pair l = loadPair(set.lowerQuantile + i) + (y < lower - slack ? missStep : holdStep);
    const Pair u = loadPair(set.upperQuantile + i) + (y > upper + slack ? missStep : holdStep);
    storePair(set.lowerQuantile + i, atLeast(zero, atMost(largest, l)));
    storePair(set.upperQuantile + i, atLeast(zero, atMost(largest, u)));
  }
  // The first error becomes the scale whole, uncapped, as there is no scale yet to cap it by.
  if (!set.started) {
    set.started = true;
    set.count = 1;
    for (int i = 0; i < kSetBands; ++i) {
      const double magnitude = std::fabs(dy - set.center[i]);
      set.scale[i] = magnitude < config::kScaleFloor ? 0 : magnitude / set.unit[i];
    }
    return;
  }
  double w[kSetBands];
  if (!set.warm) errorWeights(set, w);
  const double* const weight = set.warm ? set.weight : w;
  const Pair one = bothOf(1);
  const Pair floor = bothOf(config::kScaleFloor);
  for (int i = 0; i < kSetBands; i += 2) {
    const Pair error = y - loadPair(set.center + i);
    const Pair magnitude = error < zero ? -error : error;
    // In units: with a unit of 1, each product and quotient is exact, and
    // the band moves as an ExpertBand.
    const Pair unit = loadPair(set.unit + i);
    const Pair scale = loadPair(set.scale + i);
    // The floor of 1 lets a scale of 0 grow again: with a cap of 8, an error of 100 then counts as
    // 8.
    const Pair capped = atMost(loadPair(set.cap + i) * atLeast(one, scale * unit), magnitude);
    const Pair mean = scale + loadPair(weight + i) * (capped / unit - scale);
    storePair(set.scale + i, mean * unit < floor ? zero : mean);
  }
}

bool isSound(const BandSet& set, const BandSet& made) {
  if (!stream::holdsBool(set.started) || !stream::holdsBool(set.warm)) return false;
  for (int i = 0; i < kSetBands; ++i) {
    // Written as a negated equality so that a NaN is refused too.
    if (!(set.weight[i] == made.weight[i] && set.cap[i] == made.cap[i])) return false;
  }
  return true;
}

}  // namespace adaptband
