/*
 * Turns a center's forecast into a band and learns from the outcome: offsets multiplies the two
 * quantiles by the mean error, and update moves quantiles and mean once dy is known. The center
 * given to update must be the forecast made before dy.
 */
#include "adapt/expert_band.h"

#include <algorithm>
#include <cmath>

#include "adapt/normal_quantile.h"

namespace adapt {
namespace {

constexpr double kQuantileStep = 0.003;
constexpr double kLargestQuantile = 32;
constexpr double kJump = 6;
// E|Z| for a standard normal Z is sqrt(2/pi): a quantile in mean errors is
// the normal quantile times sqrt(pi/2).
constexpr double kSqrtHalfPi = 1.2533141373155003;

double moved(double quantile, bool missed, double halfMiscoverage) {
  // With half miscoverage 0.05 a miss adds 0.00285 and a hold takes off 0.00015, so the quantile
  // rests at one miss in 20.
  quantile += kQuantileStep * ((missed ? 1.0 : 0.0) - halfMiscoverage);
  return std::max(0.0, std::min(kLargestQuantile, quantile));
}

}  // namespace

ExpertBand makeExpertBand(double halfMiscoverage, double scaleWeight) {
  ExpertBand band;
  band.scaleWeight = scaleWeight;
  const double start = normalQuantile(1 - halfMiscoverage) * kSqrtHalfPi;
  band.lowerQuantile = band.upperQuantile = std::max(0.0, std::min(kLargestQuantile, start));
  return band;
}

Offsets offsets(const ExpertBand& band, double center) {
  return {center - band.lowerQuantile * band.scale.mean,
          center + band.upperQuantile * band.scale.mean};
}

bool isJump(const ExpertBand& band, double center, double dy) {
  // The divisor is at least 1, so an error of 6 or less is not a jump.
  return band.scale.started && std::fabs(dy - center) > kJump * divisor(band.scale);
}

void update(ExpertBand& band, double center, double dy, double halfMiscoverage) {
  const Offsets now = offsets(band, center);
  band.lowerQuantile = moved(band.lowerQuantile, dy < now.lower, halfMiscoverage);
  band.upperQuantile = moved(band.upperQuantile, dy > now.upper, halfMiscoverage);
  addMagnitude(band.scale, dy - center, band.scaleWeight);
}

}  // namespace adapt
