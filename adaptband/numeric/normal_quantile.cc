#include "adaptband/numeric/normal_quantile.h"

#include <cmath>

namespace adaptband {
namespace {

// The lower tail of the standard normal law.
double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// A start within a few hundredths: the logistic-like approximation of the
// tails, exact at one half.
double roughQuantile(double p) {
  const double tail = p < 0.5 ? p : 1 - p;
  const double t = std::sqrt(-2 * std::log(tail));
  const double x = t - (2.515517 + t * (0.802853 + t * 0.010328)) /
                           (1 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
  return p < 0.5 ? -x : x;
}

}  // namespace

double normalQuantile(double p) {
  double x = roughQuantile(p);
  const double kInvSqrt2Pi = 0.3989422804014327;
  for (int step = 0; step < 4; ++step) {
    const double density = kInvSqrt2Pi * std::exp(-x * x / 2);
    if (!(density > 0)) break;
    x -= (normalCdf(x) - p) / density;
  }
  return x;
}

}  // namespace adaptband
