// Adaptive conformal inference (Gibbs and Candes, 2021): a symmetric radius
// around the center, the (1 - alpha_t) quantile of the latest absolute
// residuals, where the working level alpha_t follows the misses:
//   alpha_{t+1} = alpha_t + gamma (alpha - err_t)
// err_t being 1 when the band missed y_t. Over T numbers the share of misses
// stays within (max(alpha, 1 - alpha) + gamma) / (gamma T) of alpha.
#ifndef EVALUATE_ACI_H_
#define EVALUATE_ACI_H_

#include <cstddef>

#include "evaluate/rolling_window.h"

namespace evaluate {

constexpr double kAciStep = 0.005;        // gamma, as in the paper's experiments
constexpr std::size_t kAciWindow = 1000;  // absolute residuals kept

struct Aci {
  double alpha;     // the target share of misses, 1 - P
  double gamma;     // the step of the level
  double alphaNow;  // alpha_t
  RollingWindow scores;
};

Aci makeAci(double alpha, double gamma = kAciStep, std::size_t window = kAciWindow);

// The k-th smallest of the n scores kept, k = ceil((n + 1)(1 - alpha_t)):
// the largest score when k > n (the infinite radius, clipped), 0 when k < 1
// or no score is kept yet.
double aciRadius(const Aci& aci);

// Takes the absolute residual of y_t and whether the band missed it.
void observe(Aci& aci, double score, bool missed);

}  // namespace evaluate

#endif  // EVALUATE_ACI_H_
