/*
 * Steps an exponential smoothing filter one number at a time: forecast joins the level and trend
 * part with the season in the ring's current slot, and update feeds that forecast's error back
 * into the same state. The caller owns the state, and of the functions here only update changes
 * it, so a history is filtered by updating once per number, in order. The other functions read a
 * form, its parameters or a model.
 */
#include "adaptband/young/ets_model.h"

#include <cmath>

namespace adaptband {

// The enumerators' values are the indices, so reordering an enum means reordering this table. The
// string returned is static.
const char* name(const EtsForm& form) {
  // Indexed by error (2), trend (3), season (3).
  static const char* const names[2][3][3] = {{{"ETS(A,N,N)", "ETS(A,N,A)", "ETS(A,N,M)"},
                                              {"ETS(A,A,N)", "ETS(A,A,A)", "ETS(A,A,M)"},
                                              {"ETS(A,Ad,N)", "ETS(A,Ad,A)", "ETS(A,Ad,M)"}},
                                             {{"ETS(M,N,N)", "ETS(M,N,A)", "ETS(M,N,M)"},
                                              {"ETS(M,A,N)", "ETS(M,A,A)", "ETS(M,A,M)"},
                                              {"ETS(M,Ad,N)", "ETS(M,Ad,A)", "ETS(M,Ad,M)"}}};
  return names[static_cast<int>(form.error)][static_cast<int>(form.trend)]
              [static_cast<int>(form.season)];
}

namespace {

// phi is read for a damped trend alone; a value left in it has no effect on an additive one.
double dampedTrend(const EtsForm& form, const EtsParameters& parameters, const EtsState& state) {
  switch (form.trend) {
    case TrendKind::none:
      return 0;
    case TrendKind::additive:
      return state.trend;
    case TrendKind::damped:
      return parameters.phi * state.trend;
  }
  return 0;
}

}  // namespace

double levelPart(const EtsForm& form, const EtsParameters& parameters, const EtsState& state) {
  return state.level + dampedTrend(form, parameters, state);
}

double forecast(const EtsForm& form, const EtsParameters& parameters, const EtsState& state) {
  const double t = levelPart(form, parameters, state);
  switch (form.season) {
    case SeasonKind::none:
      return t;
    case SeasonKind::additive:
      return t + state.season[state.next];
    case SeasonKind::multiplicative:
      return t * state.season[state.next];
  }
  return t;
}

bool update(const EtsForm& form, const EtsParameters& parameters, EtsState& state, double y) {
  const double t = levelPart(form, parameters, state);
  const double e = y - forecast(form, parameters, state);
  const bool multiplicative = form.season == SeasonKind::multiplicative;
  const double s = form.season == SeasonKind::none ? 0 : state.season[state.next];
  // Must come before the divisions by s and t below.
  if (multiplicative && (s == 0 || t == 0)) return false;
  // Dividing by the season turns the error into one of the level, and by the level into one of the
  // season. With t = 10, s = 1.2, y = 15 and alpha = 0.5, e = 3 and the level becomes 10 + 0.5 * 3
  // / 1.2 = 11.25.
  const double r = multiplicative ? s : 1;
  const double q = multiplicative ? t : 1;
  const double level = t + parameters.alpha * e / r;
  const double trend = form.trend == TrendKind::none
                           ? 0
                           : dampedTrend(form, parameters, state) + parameters.beta * e / r;
  const double season = s + parameters.gamma * e / q;
  // The new values wait in locals until all are known to be finite, so a refused step leaves
  // nothing half written. A y that is NaN or infinite ends here too.
  if (!std::isfinite(level) || !std::isfinite(trend) || !std::isfinite(season)) return false;
  state.level = level;
  state.trend = trend;
  if (form.season != SeasonKind::none) {
    state.season[state.next] = season;
    // The slot just written is read again one period later; with period 2, next runs 0, 1, 0.
    state.next = state.next + 1 == form.period ? 0 : state.next + 1;
  }
  return true;
}

double oneStepVariance(const EtsModel& model) {
  if (model.form.error == ErrorKind::additive) return model.sigma2;
  // mu comes from the state as it stands, so ask for the variance before updating with the number
  // it concerns.
  const double mu = forecast(model);
  return mu * mu * model.sigma2;
}

bool withinUsualBounds(const EtsForm& form, const EtsParameters& parameters) {
  const double m = kParameterMargin;
  const EtsParameters& p = parameters;
  // Each test is a negated range, so a NaN parameter fails it.
  if (!(p.alpha >= m && p.alpha <= 1 - m)) return false;
  if (form.trend != TrendKind::none && !(p.beta >= m && p.beta <= p.alpha - m)) return false;
  if (form.season != SeasonKind::none && !(p.gamma >= m && p.gamma <= 1 - p.alpha - m)) {
    return false;
  }
  if (form.trend == TrendKind::damped && !(p.phi >= kLeastDamping && p.phi <= kMostDamping)) {
    return false;
  }
  return true;
}

int smoothingCount(const EtsForm& form) {
  return 1 + (form.trend != TrendKind::none ? 1 : 0) + (form.season != SeasonKind::none ? 1 : 0) +
         (form.trend == TrendKind::damped ? 1 : 0);
}

// A damped trend adds one state, like an undamped one; its phi is counted by smoothingCount.
int initialStateCount(const EtsForm& form) {
  return 1 + (form.trend != TrendKind::none ? 1 : 0) +
         (form.season != SeasonKind::none ? form.period - 1 : 0);
}

}  // namespace adaptband
