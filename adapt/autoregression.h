// Autoregression: the next difference as a linear function of the last two
// differences and a constant, fitted by recursive least squares (a Kalman
// filter whose coefficients may drift slowly). It catches alternation (a
// difference that flips sign each number) and short cycles. The
// differences enter in units of their running scale, clipped, so that a
// lone jump cannot wreck the fit.
#ifndef ADAPT_AUTOREGRESSION_H_
#define ADAPT_AUTOREGRESSION_H_

namespace adapt {

constexpr int kRegressors = 3;

struct Autoregression {
  double coefficients[kRegressors] = {};
  // The inverse of the discounted Gram matrix of the regressors, symmetric.
  double inverse[kRegressors][kRegressors] = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
  double last[2] = {};  // the last two differences, in scales, newest first
  // For the regressors z of the next difference: P z and the gain
  // P z / (1 + z' P z), which depend on nothing still to come. The starting
  // values are prepare's for the starting inverse and z = (0, 0, 1).
  double pz[kRegressors] = {0, 0, 100};
  double gain[kRegressors] = {0, 0, 100 * (1.0 / 101)};
};

// Works out pz and gain for the current inverse and regressors: call it
// after changing either other than by update.
void prepare(Autoregression& ar);

// The next difference in scales (multiply by the scale for the forecast).
double forecastInScales(const Autoregression& ar);

// Fits the new difference x (in scales), then shifts it into the regressors.
void update(Autoregression& ar, double x);

}  // namespace adapt

#endif  // ADAPT_AUTOREGRESSION_H_
