/*
 * Builds the candidate ETS forms, drops those the history cannot support, fits the rest and ranks
 * them by AICc. chooseEts runs these steps in that order, so fitEts is called here only on forms
 * that fitsHistory accepted. aiccWeights then relies on the ranking, taking the first fit as the
 * least AICc.
 */
#include "adaptband/young/ets_family.h"

#include <cmath>

namespace adaptband {

namespace {

bool allPositive(const double* y, int n) {
  for (int i = 0; i < n; ++i) {
    // Written as a negation so that a NaN also counts as not positive.
    if (!(y[i] > 0)) return false;
  }
  return true;
}

bool isMultiplicative(const EtsForm& form) {
  return form.error == ErrorKind::multiplicative || form.season == SeasonKind::multiplicative;
}

}  // namespace

bool fitsHistory(const EtsForm& form, const double* y, int n) {
  if (form.season != SeasonKind::none) {
    if (form.period < 2 || form.period > kLongestEtsPeriod) return false;
    // For an additive trend and season at period 12 this rule decides: two cycles are 24 numbers,
    // while 17 parameters and 3 to spare need 20. At short periods the parameter rule below can be
    // the stricter one.
    if (n < kLeastSeasonCycles * form.period) return false;
  }
  if (n < parameterCount(form) + kSpareNumbers) return false;
  if (isMultiplicative(form) && !allPositive(y, n)) return false;
  return true;
}

// The caller's array needs room for kMostEtsForms. With a season, additive errors give 3 trends by
// 2 seasons and multiplicative ones 3 by 3, so 6 + 9 = 15.
int familyForms(int period, EtsForm* forms) {
  const bool seasonal = period >= 2 && period <= kLongestEtsPeriod;
  int count = 0;
  for (ErrorKind error : {ErrorKind::additive, ErrorKind::multiplicative}) {
    for (TrendKind trend : {TrendKind::none, TrendKind::additive, TrendKind::damped}) {
      for (SeasonKind season :
           {SeasonKind::none, SeasonKind::additive, SeasonKind::multiplicative}) {
        if (season != SeasonKind::none && !seasonal) continue;
        if (error == ErrorKind::additive && season == SeasonKind::multiplicative) continue;
        EtsForm form;
        form.error = error;
        form.trend = trend;
        form.season = season;
        form.period = season == SeasonKind::none ? 1 : period;
        forms[count++] = form;
      }
    }
  }
  return count;
}

EtsChoice chooseEts(const double* y, int n, int period) {
  EtsForm forms[kMostEtsForms];
  const int formCount = familyForms(period, forms);
  EtsChoice choice;
  for (int i = 0; i < formCount; ++i) {
    if (!fitsHistory(forms[i], y, n)) continue;
    const EtsFit fit = fitEts(forms[i], y, n);
    // An AICc that is not finite has no usable place in the order and would spoil the weights.
    if (!fit.fitted || !std::isfinite(fit.aicc)) continue;
    // Insert by AICc, after any equal one.
    int at = choice.count;
    // The strict comparison keeps ties in family order: with 10, 12, 12 held, a new 12 goes last,
    // and a new 11 moves both 12s up.
    while (at > 0 && choice.fits[at - 1].aicc > fit.aicc) {
      choice.fits[at] = choice.fits[at - 1];
      --at;
    }
    choice.fits[at] = fit;
    ++choice.count;
  }
  return choice;
}

int aiccWeights(const EtsChoice& choice, int members, double* weights) {
  const int count = members < choice.count ? members : choice.count;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    // Taking the gap to the least makes the first weight 1 before scaling, so the sum cannot be 0
    // however large the AICc values are. Gaps of 0 and 2 give 1 and 0.368, then 0.731 and 0.269.
    weights[i] = std::exp(-0.5 * (choice.fits[i].aicc - choice.fits[0].aicc));
    sum += weights[i];
  }
  for (int i = 0; i < count; ++i) weights[i] /= sum;
  return count;
}

}  // namespace adaptband
