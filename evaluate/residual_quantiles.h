// Running residual quantiles around the center (the "jackknife" style of
// online learning libraries): the band is
//   center + [Q_{alpha/2}, Q_{1 - alpha/2}]
// of the latest signed residuals y - center, Q_p being the ceil(n p)-th
// smallest of the n kept (at least the smallest).
#ifndef EVALUATE_RESIDUAL_QUANTILES_H_
#define EVALUATE_RESIDUAL_QUANTILES_H_

#include <cstddef>

#include "evaluate/rolling_window.h"

namespace evaluate {

constexpr std::size_t kResidualWindow = 1000;

struct ResidualQuantiles {
  double alpha;  // the target share of misses, 1 - P
  RollingWindow residuals;
};

ResidualQuantiles makeResidualQuantiles(double alpha, std::size_t window = kResidualWindow);

// Q_p of the kept residuals; 0 when none is kept yet.
double residualQuantile(const ResidualQuantiles& quantiles, double p);

// Takes the signed residual y_t - center.
void observe(ResidualQuantiles& quantiles, double residual);

}  // namespace evaluate

#endif  // EVALUATE_RESIDUAL_QUANTILES_H_
