/*
 * Scores in a rolling window give the radius, and each outcome shifts the level that the next
 * radius uses.
 */
#include "evaluate/aci.h"

#include <cmath>

namespace evaluate {

Aci makeAci(double alpha, double gamma, std::size_t window) {
  return Aci{alpha, gamma, alpha, RollingWindow(window)};
}

double aciRadius(const Aci& aci) {
  const std::size_t n = aci.scores.size();
  if (n == 0) return 0.0;
  const double rank = std::ceil(static_cast<double>(n + 1) * (1.0 - aci.alphaNow));
  if (rank > static_cast<double>(n)) return aci.scores.largest();
  if (rank < 1.0) return 0.0;
  return aci.scores.orderStatistic(static_cast<std::size_t>(rank));
}

void observe(Aci& aci, double score, bool missed) {
  aci.scores.push(score);
  // With alpha 0.1 and gamma 0.005 a miss lowers the level by 0.0045 and a hold raises it by
  // 0.0005.
  aci.alphaNow += aci.gamma * (aci.alpha - (missed ? 1.0 : 0.0));
}

}  // namespace evaluate
