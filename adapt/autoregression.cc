#include "adapt/autoregression.h"

#include <algorithm>

namespace adapt {
namespace {

constexpr double kClip = 8;
constexpr double kForgetting = 0.995;
// The inverse may grow while the regressors say little (a constant stream);
// past this trace it is scaled back, which keeps it finite.
constexpr double kLargestTrace = 1e4;

void regressors(const Autoregression& ar, double out[kRegressors]) {
  out[0] = ar.last[0];
  out[1] = ar.last[1];
  out[2] = 1;
}

}  // namespace

double forecastInScales(const Autoregression& ar) {
  double x[kRegressors];
  regressors(ar, x);
  double sum = 0;
  for (int i = 0; i < kRegressors; ++i) sum += ar.coefficients[i] * x[i];
  return sum;
}

void update(Autoregression& ar, double x) {
  x = std::max(-kClip, std::min(kClip, x));
  double z[kRegressors];
  regressors(ar, z);
  // gain = P z / (lambda + z' P z); coefficients += gain e; P = (P - gain z' P) / lambda.
  double pz[kRegressors];
  double quadratic = kForgetting;
  for (int i = 0; i < kRegressors; ++i) {
    pz[i] = 0;
    for (int j = 0; j < kRegressors; ++j) pz[i] += ar.inverse[i][j] * z[j];
    quadratic += z[i] * pz[i];
  }
  const double error = std::max(-kClip, std::min(kClip, x - forecastInScales(ar)));
  double trace = 0;
  for (int i = 0; i < kRegressors; ++i) {
    const double gain = pz[i] / quadratic;
    ar.coefficients[i] += gain * error;
    for (int j = 0; j < kRegressors; ++j) {
      ar.inverse[i][j] = (ar.inverse[i][j] - gain * pz[j]) / kForgetting;
    }
    trace += ar.inverse[i][i];
  }
  if (trace > kLargestTrace) {
    const double shrink = kLargestTrace / trace;
    for (auto& row : ar.inverse) {
      for (double& entry : row) entry *= shrink;
    }
  }
  ar.last[1] = ar.last[0];
  ar.last[0] = x;
}

}  // namespace adapt
