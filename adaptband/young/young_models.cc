#include "adaptband/young/young_models.h"

#include <cmath>
#include <type_traits>

#include "adaptband/numeric/normal_quantile.h"
#include "adaptband/young/ets_family.h"

namespace adaptband {

static_assert(std::is_trivially_copyable<YoungModels>::value,
              "a saved state is the object's bytes");

namespace {

// The mean magnitude of the history, or 1 where it is 0.
double scaleOf(const double* y, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += std::fabs(y[i]) / n;
  return sum > 0 && std::isfinite(sum) ? sum : 1;
}

void refit(YoungModels& models) {
  const int n = static_cast<int>(models.count);
  const double scale = scaleOf(models.history, n);
  double scaled[kLongestYoungHistory];
  for (int i = 0; i < n; ++i) scaled[i] = models.history[i] / scale;
  const EtsChoice choice = chooseEts(scaled, n, models.period);
  if (choice.count == 0) return;  // the members fitted before go on
  models.scale = scale;
  models.members = aiccWeights(choice, models.most, models.weight);
  for (int i = 0; i < models.members; ++i) models.member[i] = choice.fits[i].model;
}

// A member whose state cannot take y (a multiplicative part meeting a
// number it cannot hold) starts again at y: level y, no trend, a flat
// season; a multiplicative member meeting a number at or below 0 turns
// additive, its relative variance taken at the forecast it had.
void restart(EtsModel& model, double y) {
  const bool positive = y > 0;
  if (!positive && model.form.error == ErrorKind::multiplicative) {
    const double mu = forecast(model);
    model.form.error = ErrorKind::additive;
    model.sigma2 *= std::isfinite(mu * mu) ? mu * mu : 1;
  }
  if (!positive && model.form.season == SeasonKind::multiplicative) {
    model.form.season = SeasonKind::additive;
  }
  const double flat = model.form.season == SeasonKind::multiplicative ? 1 : 0;
  model.state = EtsState();
  model.state.level = y;
  for (int i = 0; i < model.form.period; ++i) model.state.season[i] = flat;
}

void step(EtsModel& model, double y) {
  if (!update(model.form, model.parameters, model.state, y)) restart(model, y);
}

}  // namespace

bool refitsAt(std::int64_t count) {
  if (count == kFirstYoungRefit) return true;
  if (count < 16 || count > kLongestYoungHistory) return false;
  // 4, 5, 6 or 7 x 2^k: each refit a fifth to a quarter more numbers than the last.
  std::int64_t c = count;
  while (c % 2 == 0 && c > 7) c /= 2;
  return c >= 4 && c <= 7;
}

YoungModels youngModels(int period, int most) {
  YoungModels models;
  models.most = most < 1 ? 1 : most > kYoungMembers ? kYoungMembers : most;
  models.period = period >= 2 && period <= kLongestEtsPeriod ? period : 1;
  return models;
}

void take(YoungModels& models, double y) {
  for (int i = 0; i < models.members; ++i) step(models.member[i], y / models.scale);
  if (models.count < kLongestYoungHistory) models.history[models.count] = y;
  if (models.count < INT64_MAX) ++models.count;
  if (refitsAt(models.count)) refit(models);
}

OneStepLaw oneStepLaw(const YoungModels& models) {
  OneStepLaw law;
  if (models.members == 0) return law;
  double mean = 0;
  for (int i = 0; i < models.members; ++i) mean += models.weight[i] * forecast(models.member[i]);
  double variance = 0;
  for (int i = 0; i < models.members; ++i) {
    const double apart = forecast(models.member[i]) - mean;
    variance += models.weight[i] * (oneStepVariance(models.member[i]) + apart * apart);
  }
  law.mean = mean * models.scale;
  law.variance = variance * models.scale * models.scale;
  law.ready = std::isfinite(law.mean) && std::isfinite(law.variance) && law.variance >= 0;
  return law;
}

YoungBand band(const YoungModels& models, double coverage) {
  YoungBand result;
  const OneStepLaw law = oneStepLaw(models);
  if (!law.ready) return result;
  const double half = normalQuantile(0.5 + coverage / 2) * std::sqrt(law.variance);
  result.lower = law.mean - half;
  result.upper = law.mean + half;
  result.ready = std::isfinite(result.lower) && std::isfinite(result.upper);
  return result;
}

}  // namespace adaptband
