#include "adapt/mixture.h"

#include <algorithm>
#include <cstdlib>

namespace adapt {
namespace {

constexpr double kDiscount = 0.98;  // a memory of about 50 numbers
// Added to every sum: scores near 0 (a constant stream) weigh alike.
constexpr double kLossFloor = 1;

}  // namespace

double intervalScore(double lower, double upper, double y, double alpha) {
  double score = upper - lower;
  if (y < lower) score += 2 / alpha * (lower - y);
  if (y > upper) score += 2 / alpha * (y - upper);
  return score;
}

void addScores(Mixture& mixture, const double scores[kExperts], double scale) {
  for (int i = 0; i < kExperts; ++i) {
    static const double md = std::getenv("MD") ? std::atof(std::getenv("MD")) : kDiscount;
    mixture.losses[i] = md * mixture.losses[i] + scores[i] / scale;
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
    const double ratio = (best + kLossFloor) / (mixture.losses[i] + kLossFloor);
    const double r2 = ratio * ratio;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    static const int mp = std::getenv("MP") ? std::atoi(std::getenv("MP")) : 16;
    out[i] = mp == 16 ? r8 * r8 : mp == 8 ? r8 : mp == 32 ? r8 * r8 * r8 * r8 : r8*r8*r8*r8*r8*r8*r8*r8;
    total += out[i];
  }
  if (!(total > 0)) return;
  for (int i = 0; i < kExperts; ++i) out[i] /= total;
}

}  // namespace adapt
