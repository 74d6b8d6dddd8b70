#include "adaptband/autoregression.h"

#include <algorithm>

namespace adaptband {
namespace {

constexpr double kClip = 8;
// Each number weighs this much less than the one after it: a memory of
// about 128 numbers, so that the fit follows a changing stream.
constexpr double kForget = 1.0 / 128;
// Added to the diagonal of the sums when solving: a weak pull of each
// coefficient towards 0, which keeps the solution defined when a
// regressor has not moved (a constant stream).
constexpr double kRidge = 0.01;

}  // namespace

double forecastInScales(const Autoregression& ar) {
  return ar.coefficients[0] * ar.last[0] + ar.coefficients[1] * ar.last[1] + ar.coefficients[2];
}

void update(Autoregression& ar, double x) {
  static_assert(kRegressors == 3 && kProducts == 6, "the regressors are two differences and 1");
  x = std::max(-kClip, std::min(kClip, x));
  const double z0 = ar.last[0];
  const double z1 = ar.last[1];
  const double products[kProducts] = {z0 * z0, z0 * z1, z0, z1 * z1, z1, 1};
  const double keep = 1 - kForget;
  for (int i = 0; i < kProducts; ++i) ar.gram[i] = keep * ar.gram[i] + products[i];
  ar.cross[0] = keep * ar.cross[0] + z0 * x;
  ar.cross[1] = keep * ar.cross[1] + z1 * x;
  ar.cross[2] = keep * ar.cross[2] + x;
  ar.last[1] = ar.last[0];
  ar.last[0] = x;
  if (++ar.sinceSolve >= kSolveEvery) solve(ar);
}

void solve(Autoregression& ar) {
  ar.sinceSolve = 0;
  // The symmetric system [a b c; b d e; c e f] coefficients = cross, by its
  // cofactors.
  const double a = ar.gram[0] + kRidge;
  const double b = ar.gram[1];
  const double c = ar.gram[2];
  const double d = ar.gram[3] + kRidge;
  const double e = ar.gram[4];
  const double f = ar.gram[5] + kRidge;
  const double c00 = d * f - e * e;
  const double c01 = c * e - b * f;
  const double c02 = b * e - c * d;
  const double c11 = a * f - c * c;
  const double c12 = b * c - a * e;
  const double c22 = a * d - b * b;
  const double determinant = a * c00 + b * c01 + c * c02;
  if (!(determinant > 0 && determinant < 1e300)) {
    for (double& coefficient : ar.coefficients) coefficient = 0;
    return;
  }
  const double* r = ar.cross;
  const double perDeterminant = 1 / determinant;
  ar.coefficients[0] = (c00 * r[0] + c01 * r[1] + c02 * r[2]) * perDeterminant;
  ar.coefficients[1] = (c01 * r[0] + c11 * r[1] + c12 * r[2]) * perDeterminant;
  ar.coefficients[2] = (c02 * r[0] + c12 * r[1] + c22 * r[2]) * perDeterminant;
  for (double& coefficient : ar.coefficients) {
    if (!(coefficient > -kClip && coefficient < kClip)) coefficient = 0;  // a fit gone astray
  }
}

bool isSound(const Autoregression& ar) { return ar.sinceSolve >= 0 && ar.sinceSolve < kSolveEvery; }

}  // namespace adaptband
