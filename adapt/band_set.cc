#include "adapt/band_set.h"

namespace adapt {
namespace {

// std::min (limit, x) and std::max (limit, x), written as the compare the
// vector instructions make: x unless it passes the limit.
inline double atMost(double limit, double x) { return x < limit ? x : limit; }
inline double atLeast(double limit, double x) { return x > limit ? x : limit; }

// The weight each scale gives the newest error: 1 / count while that is the
// larger (a plain mean of the first errors), its own weight after.
void errorWeights(BandSet& set, double out[kSetBands]) {
  if (set.warm) {
    for (int i = 0; i < kSetBands; ++i) out[i] = set.weight[i];
    return;
  }
  set.count += 1;
  const double plain = 1 / set.count;
  bool warm = true;
  for (int i = 0; i < kSetBands; ++i) {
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
    set.cap[i] = cap[i];
    set.lowerQuantile[i] = band.lowerQuantile;
    set.upperQuantile[i] = band.upperQuantile;
  }
  return set;
}

void update(BandSet& set, double dy, double halfMiscoverage) {
  // A side's step: kQuantileStep (miss - half miscoverage), miss 1 or 0.
  const double missStep = kQuantileStep * (1 - halfMiscoverage);
  const double holdStep = kQuantileStep * (0 - halfMiscoverage);
  for (int i = 0; i < kSetBands; ++i) {
    const double l = set.lowerQuantile[i] + (dy < set.lower[i] ? missStep : holdStep);
    const double u = set.upperQuantile[i] + (dy > set.upper[i] ? missStep : holdStep);
    set.lowerQuantile[i] = atLeast(0, atMost(kLargestQuantile, l));
    set.upperQuantile[i] = atLeast(0, atMost(kLargestQuantile, u));
  }
  if (!set.started) {
    set.started = true;
    set.count = 1;
    for (int i = 0; i < kSetBands; ++i) {
      const double magnitude = std::fabs(dy - set.center[i]);
      set.scale[i] = magnitude < kScaleFloor ? 0 : magnitude;
    }
    return;
  }
  double w[kSetBands];
  errorWeights(set, w);
  for (int i = 0; i < kSetBands; ++i) {
    const double magnitude = std::fabs(dy - set.center[i]);
    const double capped = atMost(set.cap[i] * atLeast(1, set.scale[i]), magnitude);
    const double mean = set.scale[i] + w[i] * (capped - set.scale[i]);
    set.scale[i] = mean < kScaleFloor ? 0 : mean;
  }
}

}  // namespace adapt
