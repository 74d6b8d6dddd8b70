/*
 * Fits one ETS form by searching a flat vector of coordinates for the least criterion. fitEts
 * encodes a starting point, and nelderMead then moves it; each trial point is decoded into
 * parameters and a starting state, and etsCriterion runs the filter over the history with them.
 * The best point goes through evaluateEts once more for the end state, the variance and the AICc.
 * encode, decode and stepsOf share the positions given by layoutOf and must change together.
 */
#include "adaptband/young/ets_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "adaptband/young/ets_initial.h"

namespace adaptband {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The least mean square of the errors, as a share of the numbers' mean
// square: a constant history fits exactly, and its log stays finite.
constexpr double kLeastErrorShare = 1e-20;
// The logit step of the search's first simplex, and its step on a state in
// units of the history's typical change.
constexpr double kLogitStep = 1.0;
constexpr double kLevelStep = 1.0;
constexpr double kTrendStep = 0.1;
constexpr double kSeasonStep = 0.5;
// The multiplicative seasons' step, a share of 1.
constexpr double kRatioStep = 0.05;

double logistic(double u) { return 1 / (1 + std::exp(-u)); }

// The clamp keeps the result finite: a share of 0 gives about -20.7 and a share of 1 about 20.7,
// so a start on a bound can still be searched from.
double logit(double p) {
  const double q = std::min(1 - 1e-9, std::max(1e-9, p));
  return std::log(q / (1 - q));
}

// The value lo + (hi - lo) * logistic(u), and its inverse.
double between(double lo, double hi, double u) { return lo + (hi - lo) * logistic(u); }
double logitBetween(double lo, double hi, double value) { return logit((value - lo) / (hi - lo)); }

// The starting parameters (as R's ets starts: alpha small, beta and gamma
// small shares of their room, phi near its top).
EtsParameters startingParameters(const EtsForm& form) {
  EtsParameters p;
  p.alpha = form.season == SeasonKind::none ? 0.2 : 0.1;
  p.beta = form.trend == TrendKind::none ? 0 : 0.1 * p.alpha;
  // With a season, alpha is 0.1 and gamma 0.05 * 0.9 = 0.045; a trend then has beta 0.01.
  p.gamma = form.season == SeasonKind::none ? 0 : 0.05 * (1 - p.alpha);
  p.phi = form.trend == TrendKind::damped ? 0.97 : 1;
  return p;
}

// The search's coordinates: logits of alpha, beta, gamma, phi (each where
// the form has it), then the level, the trend and the first m - 1 seasons.
struct Layout {
  // An index of -1 means that the form lacks the coordinate. Alpha has no field because it is at 0
  // in each form.
  int beta = -1, gamma = -1, phi = -1, level = 0, trend = -1, season = -1, dimensions = 0;
};

// For a damped trend with a season of 12: beta 1, gamma 2, phi 3, level 4, trend 5, seasons 6 to
// 16, so 17 dimensions. The logits must stay ahead of the level, as stepsOf gives each index
// before it the logit step.
Layout layoutOf(const EtsForm& form) {
  Layout l;
  int next = 1;
  if (form.trend != TrendKind::none) l.beta = next++;
  if (form.season != SeasonKind::none) l.gamma = next++;
  if (form.trend == TrendKind::damped) l.phi = next++;
  l.level = next++;
  if (form.trend != TrendKind::none) l.trend = next++;
  if (form.season != SeasonKind::none) {
    l.season = next;
    next += form.period - 1;
  }
  l.dimensions = next;
  return l;
}

double margin() { return kParameterMargin; }

void decode(const EtsForm& form, const Layout& l, const SearchPoint& x, EtsParameters& p,
            EtsState& s) {
  const double m = margin();
  p = EtsParameters();
  // Alpha comes first because the ranges of beta and gamma depend on it. Keeping it two margins
  // from 0 and 1 means that neither range turns upside down.
  p.alpha = between(2 * m, 1 - 2 * m, x[0]);
  if (l.beta >= 0) p.beta = between(m, p.alpha - m, x[l.beta]);
  if (l.gamma >= 0) p.gamma = between(m, 1 - p.alpha - m, x[l.gamma]);
  if (l.phi >= 0) p.phi = between(kLeastDamping, kMostDamping, x[l.phi]);
  s = EtsState();
  s.level = x[l.level];
  if (l.trend >= 0) s.trend = x[l.trend];
  if (l.season >= 0) {
    const int period = form.period;
    double sum = 0;
    for (int i = 0; i + 1 < period; ++i) {
      s.season[i] = x[l.season + i];
      sum += s.season[i];
    }
    // The last season is not searched but follows from the others: additive seasons sum to 0,
    // ratios to the period. Ratios 1.2, 0.9 and 1.1 at period 4 leave 4 - 3.2 = 0.8. It can come
    // out at or below 0, and etsCriterion then rejects the point.
    s.season[period - 1] = (form.season == SeasonKind::multiplicative ? period : 0) - sum;
  }
}

// The inverse of decode, up to the clamp in logit. The last season is left out, so the seasons
// given must already have the sum that decode restores, or the last one changes.
SearchPoint encode(const EtsForm& form, const Layout& l, const EtsParameters& p,
                   const EtsState& s) {
  const double m = margin();
  SearchPoint x;
  x[0] = logitBetween(2 * m, 1 - 2 * m, p.alpha);
  if (l.beta >= 0) x[l.beta] = logitBetween(m, p.alpha - m, p.beta);
  if (l.gamma >= 0) x[l.gamma] = logitBetween(m, 1 - p.alpha - m, p.gamma);
  if (l.phi >= 0) x[l.phi] = logitBetween(kLeastDamping, kMostDamping, p.phi);
  x[l.level] = s.level;
  if (l.trend >= 0) x[l.trend] = s.trend;
  for (int i = 0; l.season >= 0 && i + 1 < form.period; ++i) x[l.season + i] = s.season[i];
  return x;
}

// The typical change between numbers: the mean absolute difference, or
// the mean magnitude where that is 0, or 1.
double typicalChange(const double* y, int n) {
  double sum = 0;
  for (int i = 1; i < n; ++i) sum += std::fabs(y[i] - y[i - 1]);
  // For 10, 12, 9 this is (2 + 3) / 2 = 2.5. A constant history of 5s falls through to 5 and one
  // of zeros to 1, so the steps built from it are not 0 and the first simplex is not flat.
  if (n > 1 && sum > 0) return sum / (n - 1);
  double size = 0;
  for (int i = 0; i < n; ++i) size += std::fabs(y[i]);
  return size > 0 ? size / n : 1;
}

SearchPoint stepsOf(const EtsForm& form, const Layout& l, const double* y, int n) {
  const double change = typicalChange(y, n);
  SearchPoint step;
  for (int i = 0; i < l.level; ++i) step[i] = kLogitStep;
  step[l.level] = kLevelStep * change;
  if (l.trend >= 0) step[l.trend] = kTrendStep * change;
  for (int i = 0; l.season >= 0 && i + 1 < form.period; ++i) {
    // Ratios have no unit, so their step does not scale with the history.
    step[l.season + i] =
        form.season == SeasonKind::multiplicative ? kRatioStep : kSeasonStep * change;
  }
  return step;
}

double meanSquare(const double* y, int n) {
  double sum = 0;
  // Each term is divided before it is added, which keeps the running sum no larger than the mean
  // itself.
  for (int i = 0; i < n; ++i) sum += y[i] * y[i] / n;
  return sum;
}

}  // namespace

int parameterCount(const EtsForm& form) {
  return smoothingCount(form) + initialStateCount(form) + 1;
}

double etsCriterion(const EtsForm& form, const EtsParameters& parameters, const EtsState& start,
                    const double* y, int n, EtsState* end, double* squares) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const bool relative = form.error == ErrorKind::multiplicative;
  const bool ratios = form.season == SeasonKind::multiplicative;
  if (ratios) {
    for (int i = 0; i < form.period; ++i) {
      // Covers the last season too, which decode derives and does not bound.
      if (!(start.season[i] > 0)) return infinity;
    }
  }
  EtsState state = start;
  double sum = 0;
  double logs = 0;
  for (int i = 0; i < n; ++i) {
    const double mu = forecast(form, parameters, state);
    if (relative && !(mu > 0)) return infinity;
    if (ratios && !(levelPart(form, parameters, state) > 0)) return infinity;
    const double e = y[i] - mu;
    const double error = relative ? e / mu : e;
    sum += error * error;
    // Relative errors are scaled by the forecast, and the likelihood needs the log of that scale.
    // mu was found positive above, so no absolute value is taken.
    if (relative) logs += std::log(mu);
    if (!update(form, parameters, state, y[i])) return infinity;
    // By now next points past the season just updated, so the one to check is a place before it,
    // wrapping round: at period 4, next = 0 means season 3.
    if (ratios && !(state.season[state.next == 0 ? form.period - 1 : state.next - 1] > 0)) {
      return infinity;
    }
  }
  // A perfect fit would make the log minus infinity, and the last line would then reject it as not
  // finite. Relative errors are already shares, so their floor needs no scale from the numbers.
  const double least = n * kLeastErrorShare * (relative ? 1 : std::max(1.0, meanSquare(y, n)));
  sum = std::max(sum, least);
  // The early returns above leave both outputs untouched.
  if (end != nullptr) *end = state;
  if (squares != nullptr) *squares = sum;
  const double criterion = n * std::log(sum) + 2 * logs;
  // NaN and minus infinity also become plus infinity, so that a search for the least value cannot
  // settle on them.
  return std::isfinite(criterion) ? criterion : infinity;
}

EtsFit evaluateEts(const EtsForm& form, const EtsParameters& parameters, const EtsState& start,
                   const double* y, int n) {
  EtsFit fit;
  fit.model.form = form;
  fit.model.parameters = parameters;
  fit.parameters = parameterCount(form);
  double squares = 0;
  const double criterion = etsCriterion(form, parameters, start, y, n, &fit.model.state, &squares);
  // The fit goes back with fitted false; its variance and AICc were not computed and mean nothing.
  if (!std::isfinite(criterion)) return fit;
  const int k = fit.parameters;
  fit.fitted = true;
  fit.model.sigma2 = squares / std::max(1, n - k);
  // -2 log L of n normal errors at their maximum-likelihood variance sum / n.
  fit.minusTwoLogLikelihood =
      criterion - n * std::log(static_cast<double>(n)) + n * (1 + std::log(kTwoPi));
  // With n = 6 and k = 3 the penalty is 6 + 24 / 2 = 18. Where n - k - 1 is not positive the AICc
  // is infinite, and chooseEts passes over such a fit.
  fit.aicc =
      fit.minusTwoLogLikelihood + 2.0 * k +
      (n - k - 1 > 0 ? 2.0 * k * (k + 1) / (n - k - 1) : std::numeric_limits<double>::infinity());
  return fit;
}

EtsFit fitEts(const EtsForm& form, const double* y, int n) {
  const Layout l = layoutOf(form);
  SearchLimits limits;
  // A plain level form has 2 dimensions and gets 200 evaluations; 17 dimensions would ask for 1700
  // and are held to 1500.
  limits.mostEvaluations = std::min(kMostEvaluations, kEvaluationsPerDimension * l.dimensions);
  return fitEts(form, y, n, limits);
}

EtsFit fitEts(const EtsForm& form, const double* y, int n, const SearchLimits& limits) {
  const Layout l = layoutOf(form);
  const SearchPoint start = encode(form, l, startingParameters(form), initialState(form, y, n));
  const SearchPoint step = stepsOf(form, l, y, n);
  auto criterion = [&](const SearchPoint& x) {
    EtsParameters p;
    EtsState s;
    decode(form, l, x, p, s);
    return etsCriterion(form, p, s, y, n, nullptr, nullptr);
  };
  const SearchResult found = nelderMead(criterion, start, step, l.dimensions, limits);
  EtsParameters p;
  EtsState s;
  decode(form, l, found.x, p, s);
  EtsFit fit = evaluateEts(form, p, s, y, n);
  // The extra one is the pass just made by evaluateEts.
  fit.evaluations = found.evaluations + 1;
  return fit;
}

}  // namespace adaptband
