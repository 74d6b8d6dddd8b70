/*
 * Runs a calibration rule on a center over a whole stream and collects the bands. The three rules
 * share no base class: a variant holds the one in use, and bandOf and observeAll choose the code
 * for its type at compile time. Within runReference each number first judges the band before it,
 * then moves the center, and only then is the next band made, so no band has seen the number it is
 * scored on.
 */
#include "evaluate/reference_method.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "evaluate/aci.h"
#include "evaluate/level.h"
#include "evaluate/quantile_tracker.h"
#include "evaluate/residual_quantiles.h"
#include "evaluate/whole_band.h"

namespace evaluate {

namespace {

using Calibration = std::variant<Aci, QuantileTracker, ResidualQuantiles>;

Calibration makeCalibration(CalibrationKind kind, double alpha) {
  switch (kind) {
    case CalibrationKind::aci:
      return makeAci(alpha);
    case CalibrationKind::quantileTracking:
      return makeQuantileTracker(alpha);
    case CalibrationKind::residualQuantiles:
      return makeResidualQuantiles(alpha);
  }
  // Reached only by a value outside the enumerators.
  return makeAci(alpha);
}

// The band around center that the calibration answers now.
stream::Band bandOf(const Calibration& calibration, double center) {
  return std::visit(
      [center](const auto& rule) -> stream::Band {
        using Rule = std::decay_t<decltype(rule)>;
        if constexpr (std::is_same_v<Rule, Aci>) {
          const double radius = aciRadius(rule);
          return wholeBand(center - radius, center + radius);
        } else if constexpr (std::is_same_v<Rule, QuantileTracker>) {
          const double radius = trackerRadius(rule);
          return wholeBand(center - radius, center + radius);
        } else {
          // Signed residuals give each side its own offset, so the band need not be symmetric. At
          // coverage 0.9 alpha is 0.1, and the offsets are the 0.05 and 0.95 quantiles.
          return wholeBand(center + residualQuantile(rule, rule.alpha / 2.0),
                           center + residualQuantile(rule, 1.0 - rule.alpha / 2.0));
        }
      },
      calibration);
}

// Takes y, whose band was answered around center and held it or not.
void observeAll(Calibration& calibration, double center, stream::Number y, bool missed) {
  const double residual = static_cast<double>(y) - center;
  std::visit(
      [residual, missed](auto& rule) {
        using Rule = std::decay_t<decltype(rule)>;
        // The quantiles need the sign of the residual and no verdict on the band; the other two
        // rules take its size and the miss.
        if constexpr (std::is_same_v<Rule, ResidualQuantiles>) {
          observe(rule, residual);
        } else {
          observe(rule, std::fabs(residual), missed);
        }
      },
      calibration);
}

}  // namespace

// Built on the first call and shared by later ones, so the reference stays valid.
const std::vector<ReferenceMethod>& referenceMethods() {
  static const std::vector<ReferenceMethod> methods = {
      {"aci-last", CenterKind::lastValue, CalibrationKind::aci},
      {"aci-holt", CenterKind::holt, CalibrationKind::aci},
      {"tracking-last", CenterKind::lastValue, CalibrationKind::quantileTracking},
      {"tracking-holt", CenterKind::holt, CalibrationKind::quantileTracking},
      {"residual-last", CenterKind::lastValue, CalibrationKind::residualQuantiles},
      {"residual-holt", CenterKind::holt, CalibrationKind::residualQuantiles},
  };
  return methods;
}

std::vector<stream::Band> runReference(const ReferenceMethod& method,
                                       const std::vector<stream::Number>& nbrs, double coverage) {
  std::vector<stream::Band> bands;
  bands.reserve(nbrs.size());
  Center center = makeCenter(method.center);
  Calibration calibration = makeCalibration(method.calibration, alphaFor(coverage));
  double lastForecast = 0.0;
  for (std::size_t t = 0; t < nbrs.size(); ++t) {
    const stream::Number y = nbrs[t];
    // The first number has no band before it, and bands.back() needs one. The residual is taken
    // from lastForecast, the center of that band, so this has to come before the center sees y.
    if (t > 0) observeAll(calibration, lastForecast, y, !holds(bands.back(), y));
    observe(center, y);
    lastForecast = forecast(center);
    // An empty stream gives no bands; otherwise bands[t] is the answer after nbrs[t] and aims at
    // nbrs[t + 1], so the last one is not scored here.
    bands.push_back(bandOf(calibration, lastForecast));
  }
  return bands;
}

}  // namespace evaluate
