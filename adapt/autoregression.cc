#include "adapt/autoregression.h"

#include <algorithm>

namespace adapt {
namespace {

constexpr double kClip = 8;
// The coefficients may drift: each number adds this to the variance of
// each (a Kalman filter with a random-walk state), which keeps the inverse
// positive and lets the fit follow a changing stream.
constexpr double kDrift = 1e-4;
// The inverse restarts here when rounding has left it unusable, and is
// scaled back past kLargestTrace.
constexpr double kStart = 100;
constexpr double kLargestTrace = 1e4;

void regressors(const Autoregression& ar, double out[kRegressors]) {
  out[0] = ar.last[0];
  out[1] = ar.last[1];
  out[2] = 1;
}

}  // namespace

void prepare(Autoregression& ar) {
  const double(&p)[kRegressors][kRegressors] = ar.inverse;
  const double z0 = ar.last[0];
  const double z1 = ar.last[1];
  ar.pz[0] = p[0][0] * z0 + p[0][1] * z1 + p[0][2];
  ar.pz[1] = p[0][1] * z0 + p[1][1] * z1 + p[1][2];
  ar.pz[2] = p[0][2] * z0 + p[1][2] * z1 + p[2][2];
  const double quadratic = 1 + z0 * ar.pz[0] + z1 * ar.pz[1] + ar.pz[2];
  const double reciprocal = 1 / quadratic;  // one division, not three
  for (int i = 0; i < kRegressors; ++i) ar.gain[i] = ar.pz[i] * reciprocal;
}

double forecastInScales(const Autoregression& ar) {
  double x[kRegressors];
  regressors(ar, x);
  double sum = 0;
  for (int i = 0; i < kRegressors; ++i) sum += ar.coefficients[i] * x[i];
  return sum;
}

void update(Autoregression& ar, double x) {
  static_assert(kRegressors == 3, "the regressors are the last two differences and 1");
  x = std::max(-kClip, std::min(kClip, x));
  // gain = P z / (1 + z' P z); coefficients += gain e; P = P - gain z' P + kDrift I,
  // for z = (last[0], last[1], 1) and P symmetric. The gain and P z were
  // worked out when z became known (prepare), so that only the error and
  // the coefficients wait for x.
  const double error = std::max(-kClip, std::min(kClip, x - forecastInScales(ar)));
  for (int i = 0; i < kRegressors; ++i) ar.coefficients[i] += ar.gain[i] * error;
  for (double& c : ar.coefficients) {
    if (!(c > -kClip && c < kClip)) c = 0;  // a fit gone astray starts again
  }
  double(&p)[kRegressors][kRegressors] = ar.inverse;
  const double* const pz = ar.pz;
  const double* const gain = ar.gain;
  // Symmetric by construction: both halves from one value.
  p[0][0] = p[0][0] - gain[0] * pz[0] + kDrift;
  p[0][1] = p[1][0] = p[0][1] - gain[0] * pz[1];
  p[0][2] = p[2][0] = p[0][2] - gain[0] * pz[2];
  p[1][1] = p[1][1] - gain[1] * pz[1] + kDrift;
  p[1][2] = p[2][1] = p[1][2] - gain[1] * pz[2];
  p[2][2] = p[2][2] - gain[2] * pz[2] + kDrift;
  const bool usable = p[0][0] > 0 && p[1][1] > 0 && p[2][2] > 0;
  const double trace = p[0][0] + p[1][1] + p[2][2];
  if (!usable || !(trace <= kLargestTrace)) {
    const double shrink = usable && trace > 0 ? kLargestTrace / trace : 0;
    for (int i = 0; i < kRegressors; ++i) {
      for (int j = 0; j < kRegressors; ++j) {
        p[i][j] = shrink > 0 ? p[i][j] * shrink : (i == j ? kStart : 0);
      }
    }
  }
  ar.last[1] = ar.last[0];
  ar.last[0] = x;
  prepare(ar);
}

}  // namespace adapt
