// The family of ETS forms R's ets chooses from by default, and the choice
// among them by AICc: additive or multiplicative errors; no trend, a trend
// or a damped one; no season, or an additive or multiplicative one at the
// period given. As ets restricts it, no additive error with a
// multiplicative season (an infinite variance ahead), and no multiplicative
// trend: 15 forms with a season, 6 without.
#ifndef ADAPTBAND_YOUNG_ETS_FAMILY_H_
#define ADAPTBAND_YOUNG_ETS_FAMILY_H_

#include "adaptband/young/ets_fit.h"

namespace adaptband {

constexpr int kMostEtsForms = 15;

// The numbers a form needs beyond its k parameters (so that its AICc is
// defined with some room), and the whole cycles a season needs.
constexpr int kSpareNumbers = 3;
constexpr int kLeastSeasonCycles = 2;

// Whether the form may be fitted to y[0..n-1]: multiplicative parts only
// where every number is positive; a season only at a period of 2 to
// kLongestEtsPeriod with kLeastSeasonCycles whole cycles; and n >= k +
// kSpareNumbers.
bool fitsHistory(const EtsForm& form, const double* y, int n);

// The forms of the family at this period (1 for none: the six without a
// season), into forms; returns how many.
int familyForms(int period, EtsForm* forms);

struct EtsChoice {
  EtsFit fits[kMostEtsForms];  // the fitted forms, least AICc first
  int count = 0;
};

// Fits every form of the family that fits the history, in the family's
// order (ties in AICc keep it).
EtsChoice chooseEts(const double* y, int n, int period);

// The AICc weights of the first `members` fits: exp(-(AICc - least) / 2),
// summing to 1, into weights; returns how many (at most count).
int aiccWeights(const EtsChoice& choice, int members, double* weights);

}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_ETS_FAMILY_H_
