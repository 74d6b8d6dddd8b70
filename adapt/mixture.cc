/*
 * Keeps a discounted sum of each band's scores and turns the sums into weights adding up to 1.
 * addScores runs once a number; weights only reads the sums, so it can run less often.
 */
#include "adapt/mixture.h"

#include <algorithm>

#include "adapt/pair.h"

namespace adapt {
namespace {

constexpr double kDiscount = 0.99;  // a memory of about 100 numbers
// Added to every sum: scores near 0 (a constant stream) weigh alike.
constexpr double kLossFloor = 1;

}  // namespace

void addScores(Mixture& mixture, const double scores[kExperts], const double handicaps[kExperts],
               double scale) {
  static_assert(kExperts % 2 == 0, "the sums go in pairs");
  // The scale must not be 0: an infinite sum would stay infinite under the discount.
  const Pair inverse = bothOf(1 / scale);
  const Pair discount = bothOf(kDiscount);
  for (int i = 0; i < kExperts; i += 2) {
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
  double total = 0;
  for (int i = 0; i < kExperts; ++i) {
    if (!inUse[i]) {
      out[i] = 0;
      continue;
    }
    // The ratio to the 64th power is the raw weight: sums of 99 and 100 give 1 and (100/101)^64,
    // about 0.53.
    const double ratio = (best + kLossFloor) / (mixture.losses[i] + kLossFloor);
    const double r2 = ratio * ratio;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double r16 = r8 * r8;
    const double r32 = r16 * r16;
    out[i] = r32 * r32;
    total += out[i];
  }
  // With no band in use the weights stay all 0.
  if (!(total > 0)) return;
  for (int i = 0; i < kExperts; ++i) out[i] /= total;
}

}  // namespace adapt
