// The maximum-likelihood fit of one ETS form over a history, as R's ets
// fits: the smoothing parameters (in the usual bounds) and the initial
// states (level, trend, m - 1 seasons) jointly, by a bounded Nelder-Mead
// search from the classic initial state (ets_initial.h), minimising
//   additive error:        n log(sum e^2)
//   multiplicative error:  n log(sum eps^2) + 2 sum log|mu|,
// which are -2 log-likelihood less a constant; the search runs on logits of
// the parameters, so that every point it tries lies in the bounds. The cost
// is at most SearchLimits::mostEvaluations passes over the history.
#ifndef ADAPTBAND_YOUNG_ETS_FIT_H_
#define ADAPTBAND_YOUNG_ETS_FIT_H_

#include "adaptband/young/ets_model.h"
#include "adaptband/young/nelder_mead.h"

namespace adaptband {

struct EtsFit {
  bool fitted = false;  // a finite likelihood was found
  EtsModel model;       // the state after the last number; sigma2 = sum / (n - k)
  double minusTwoLogLikelihood = 0;
  double aicc = 0;              // -2 log L + 2k + 2k(k+1)/(n-k-1)
  std::int32_t parameters = 0;  // k: smoothing, free initial states, and the variance
  std::int32_t evaluations = 0;
};

// The evaluations of one fit at most: kEvaluationsPerDimension for each
// searched coordinate, and never more than kMostEvaluations.
constexpr int kEvaluationsPerDimension = 100;
constexpr int kMostEvaluations = 1500;

// k for a form: its smoothing parameters, free initial states and the variance.
int parameterCount(const EtsForm& form);

// The criterion at given parameters and initial state over y[0..n-1]
// (+infinity where a multiplicative form meets mu <= 0 or a season <= 0, or a
// step fails); the state after the last number goes to end, the sum of
// squared errors (e, or eps for a multiplicative error) to squares.
double etsCriterion(const EtsForm& form, const EtsParameters& parameters, const EtsState& start,
                    const double* y, int n, EtsState* end, double* squares);

// Fits the form over y[0..n-1]. The form must be one that fits the history
// (ets_family.h: fitsHistory).
EtsFit fitEts(const EtsForm& form, const double* y, int n);
EtsFit fitEts(const EtsForm& form, const double* y, int n, const SearchLimits& limits);

// Fixes the parameters and the initial state, and only runs the filter:
// the fit's likelihood, variance and end state at these values.
EtsFit evaluateEts(const EtsForm& form, const EtsParameters& parameters, const EtsState& start,
                   const double* y, int n);

}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_ETS_FIT_H_
