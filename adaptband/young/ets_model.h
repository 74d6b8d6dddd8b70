// The exponential smoothing state-space models (ETS) of Hyndman, Koehler,
// Ord and Snyder, "Forecasting with Exponential Smoothing: the state space
// approach" (2008): an error that is additive or multiplicative; no trend, a
// trend or a damped one; no season, or an additive or a multiplicative one at
// a period m. Each model is a filter: a one-step forecast mu from its state,
// and an update of the state by the number that came.
//
// With T the level and trend part (l, l + b or l + phi b) and s the season
// of the number to come (s_{t+1-m}), mu is T, T + s or T s. With e = y - mu
// the error in the numbers' units, the update is
//   l' = T + alpha e / r,   b' = phi b + beta e / r,   s' = s + gamma e / q,
// where r = s for a multiplicative season (else 1) and q = T for a
// multiplicative season (else 1), phi = 1 for an undamped trend. Written with
// the relative error eps = e / mu, these are the book's equations for a
// multiplicative error (for example l' = T (1 + alpha eps) for ETS(M,N,M)):
// both errors give the same forecasts; they differ in their law, and so in
// the likelihood and the band.
//
// The one-step law: y = mu + e with e of variance sigma^2 for an additive
// error; y = mu (1 + eps) with eps of variance sigma^2 for a multiplicative
// one, so the variance is mu^2 sigma^2, exactly. The band takes that
// variance as a normal law's: exact for an additive error, an approximation
// for a multiplicative one (whose law is a scaled normal only while mu is
// held, which it is for the next number).
#ifndef ADAPTBAND_YOUNG_ETS_MODEL_H_
#define ADAPTBAND_YOUNG_ETS_MODEL_H_

#include <cstdint>

namespace adaptband {

enum class ErrorKind : std::uint8_t { additive, multiplicative };
enum class TrendKind : std::uint8_t { none, additive, damped };
enum class SeasonKind : std::uint8_t { none, additive, multiplicative };

// The longest period drawn as a seasonal state (as R's ets: longer ones are
// left to the Fourier seasons).
constexpr int kLongestEtsPeriod = 24;

struct EtsForm {
  ErrorKind error = ErrorKind::additive;
  TrendKind trend = TrendKind::none;
  SeasonKind season = SeasonKind::none;
  std::int32_t period = 1;  // m, 2..kLongestEtsPeriod with a season, else 1
};

// The smoothing parameters; beta with a trend, gamma with a season, phi with
// a damped trend (1 otherwise).
struct EtsParameters {
  double alpha = 0.5;
  double beta = 0;
  double gamma = 0;
  double phi = 1;
};

// The state after the numbers so far: the level, the trend, and the last m
// seasons in a ring, season[next] being the one of the number to come.
struct EtsState {
  double level = 0;
  double trend = 0;
  double season[kLongestEtsPeriod] = {};
  std::int32_t next = 0;
};

struct EtsModel {
  EtsForm form;
  EtsParameters parameters;
  EtsState state;
  double sigma2 = 0;  // the error's variance: of e (additive) or of eps (multiplicative)
};

// The ETS(E,T,S) name of a form, e.g. "ETS(M,Ad,N)".
const char* name(const EtsForm& form);

// The level and trend part T of the forecast.
double levelPart(const EtsForm& form, const EtsParameters& parameters, const EtsState& state);

// The one-step forecast mu.
double forecast(const EtsForm& form, const EtsParameters& parameters, const EtsState& state);
inline double forecast(const EtsModel& model) {
  return forecast(model.form, model.parameters, model.state);
}

// Moves the state by the number y. Leaves the state as it was and returns
// false where the step cannot be taken: a multiplicative season of 0 or at
// T = 0, or a state that would not be finite.
bool update(const EtsForm& form, const EtsParameters& parameters, EtsState& state, double y);

// The one-step variance of the next number: sigma^2, or mu^2 sigma^2.
double oneStepVariance(const EtsModel& model);

// Whether parameters lie in the usual bounds of R's ets: 0 < alpha < 1,
// 0 < beta < alpha, 0 < gamma < 1 - alpha, 0.8 <= phi <= 0.98 (each where
// the form has it; the bounds' margins are those of kParameterMargin).
bool withinUsualBounds(const EtsForm& form, const EtsParameters& parameters);

// The margin kept inside each open bound, and the damping's bounds.
constexpr double kParameterMargin = 1e-4;
constexpr double kLeastDamping = 0.8;
constexpr double kMostDamping = 0.98;

// The number of smoothing parameters and of free initial states (the level,
// the trend, m - 1 seasons: the last is fixed by the others' sum).
int smoothingCount(const EtsForm& form);
int initialStateCount(const EtsForm& form);

}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_ETS_MODEL_H_
