/*
 * Keeps a discounted sum of scores for each band and turns the sums into weights that add up to 1.
 * Both steps work on two bands at a time, which is why the number of bands must be even.
 */
#include "adaptband/rule/mixture.h"

#include <algorithm>

#include "adaptband/numeric/pair.h"
#include "adaptband/rule/config.h"

namespace adaptband {
// The power is written out as squarings in weights(), so changing the constant alone would not
// change it.
static_assert(config::kWeightPower == 32, "the weights' ratios squared five times");

void addScores(Mixture& mixture, const double scores[kExperts], const double handicaps[kExperts],
               double perUnit) {
  static_assert(kExperts % 2 == 0, "the sums go in pairs");
  const Pair inverse = bothOf(perUnit);
  const Pair discount = bothOf(config::kMixtureDiscount);
  for (int i = 0; i < kExperts; i += 2) {
    // A sum of 100 and a scaled score of 3 with handicap 1.05 give 99 + 3.15 = 102.15.
    const Pair loss = discount * loadPair(mixture.losses + i) +
                      loadPair(scores + i) * inverse * loadPair(handicaps + i);
    storePair(mixture.losses + i, loss);
  }
}

void weights(const Mixture& mixture, const bool inUse[kExperts], double out[kExperts]) {
  double best = 0;
  bool any = false;
  for (int i = 0; i < kExperts; ++i) {
    if (inUse[i] && (!any || mixture.losses[i] < best)) best = mixture.losses[i], any = true;
  }
  // Two at a time, the bands not in use weighing 0 (their ratio held at 1,
  // as every ratio of a band in use is, so that nothing overflows).
  const Pair top = bothOf(best + config::kLossFloor);
  const Pair floor = bothOf(config::kLossFloor);
  Pair sum = bothOf(0);
  for (int i = 0; i < kExperts; i += 2) {
    // Sums of 99 and 101 give ratios 1 and 100/102, whose 32nd powers, 1 and about 0.53, become
    // shares of 0.65 and 0.35.
    const Pair ratio = atMost(bothOf(1), top / (loadPair(mixture.losses + i) + floor));
    const Pair r2 = ratio * ratio;
    const Pair r4 = r2 * r2;
    const Pair r8 = r4 * r4;
    const Pair r16 = r8 * r8;
    const Pair r32 = r16 * r16;
    const Pair use = Pair{inUse[i] ? 1.0 : 0.0, inUse[i + 1] ? 1.0 : 0.0};
    const Pair weight = r32 * use;
    storePair(out + i, weight);
    sum += weight;
  }
  const double total = sum[0] + sum[1];
  // With no band in use the total is 0, and out keeps the zeros just stored.
  if (!(total > 0)) return;
  const Pair share = bothOf(1 / total);
  for (int i = 0; i < kExperts; i += 2) storePair(out + i, loadPair(out + i) * share);
}

}  // namespace adaptband
