#include "evaluate/residual_quantiles.h"

#include <cmath>

namespace evaluate {

ResidualQuantiles makeResidualQuantiles(double alpha, std::size_t window) {
  return ResidualQuantiles{alpha, RollingWindow(window)};
}

double residualQuantile(const ResidualQuantiles& quantiles, double p) {
  const std::size_t n = quantiles.residuals.size();
  if (n == 0) return 0.0;
  // A hair below n p first, so that 1000 * (1 - 0.05) is rank 950 whatever
  // the last bit of the product.
  const double rank = std::ceil(static_cast<double>(n) * p - 1e-9);
  if (rank <= 1.0) return quantiles.residuals.smallest();
  if (rank >= static_cast<double>(n)) return quantiles.residuals.largest();
  return quantiles.residuals.orderStatistic(static_cast<std::size_t>(rank));
}

void observe(ResidualQuantiles& quantiles, double residual) { quantiles.residuals.push(residual); }

}  // namespace evaluate
