#include "adaptband/rule/expert_band.h"

#include <algorithm>
#include <cmath>

#include "adaptband/numeric/normal_quantile.h"

namespace adaptband {
namespace {

// E|Z| for a standard normal Z is sqrt(2/pi): a quantile in mean errors is
// the normal quantile times sqrt(pi/2).
constexpr double kSqrtHalfPi = 1.2533141373155003;

}  // namespace

ExpertBand makeExpertBand(double halfMiscoverage, double scaleWeight, double scaleCap) {
  ExpertBand band;
  band.scaleWeight = scaleWeight;
  band.scaleCap = scaleCap;
  const double start = normalQuantile(1 - halfMiscoverage) * kSqrtHalfPi;
  band.lowerQuantile = band.upperQuantile =
      std::max(0.0, std::min(config::kLargestQuantile, start));
  return band;
}

}  // namespace adaptband
