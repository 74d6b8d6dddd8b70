// The best band an oracle can answer when it knows the law of the next
// number: its expected interval score, the floor no method can beat on
// average. For a law symmetric about 0, the interval score at level alpha
// is least for the band between the alpha/2 and 1 - alpha/2 quantiles u:
//   E[score] = 2u + (2/alpha) * 2 E[(X - u)+].
#ifndef EVALUATE_BEST_BAND_H_
#define EVALUATE_BEST_BAND_H_

#include <vector>

namespace evaluate {

// One part of a mixture of centered normal laws.
struct NormalPart {
  double weight;
  double deviation;
};

// The standard normal quantile of p, 0 < p < 1.
double normalQuantile(double p);

// For X normal with deviation sigma: (4 sigma / alpha) phi(z_{1 - alpha/2}).
double bestNormalScore(double deviation, double alpha);

// For X a mixture of centered normal laws (weights summing to 1).
double bestMixtureScore(const std::vector<NormalPart>& parts, double alpha);

// For X = scale * C held within [-clip, clip], C standard Cauchy.
double bestClippedCauchyScore(double scale, double clip, double alpha);

}  // namespace evaluate

#endif  // EVALUATE_BEST_BAND_H_
