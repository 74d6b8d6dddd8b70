// YoungModels: ETS models fitted by maximum likelihood on the whole history
// of a young series, and run as fixed filters between refits. It keeps the
// first kLongestYoungHistory numbers; after number 12, then after 16, 20,
// 24, 28, 32, 40, 48, 56, 64, 80, ... 224 and 256 (4, 5, 6 or 7 x 2^k: a
// schedule that thins out, each refit a fifth to a quarter more numbers
// than the last) it fits the family of ets_family.h on all of them and
// keeps the kYoungMembers forms of least AICc, weighted by their AICc
// weights. Between refits, and for good after the last, each member only
// moves its state by each number: a few dozen operations a member, and the
// history is no longer read.
//
// The cost of a refit at n numbers is at most (forms) x kMostEvaluations
// passes over n numbers (ets_fit.h); over the whole schedule, 18 refits
// of at most 15 fits of at most 1,500 passes each, most far fewer (see young_eval
// for the time taken).
//
// The fits run on the numbers divided by their mean magnitude at the refit
// (the scale), so that numbers near the 64-bit limits fit as well as small
// ones; the members' states are in those units.
//
// Its one-step law is the AICc-weighted mixture of the members' normal laws,
// taken as the normal law of the same mean and variance (a band from
// oneStepLaw). The band is the raw model band: uncalibrated.
//
// Trivially copyable, with no pointers: a state saved as its bytes loads as
// itself. sizeof(YoungModels) is 3,712 bytes on x86-64 (the history 2,048 of
// them, each member 264).
#ifndef ADAPTBAND_YOUNG_YOUNG_MODELS_H_
#define ADAPTBAND_YOUNG_YOUNG_MODELS_H_

#include <cstdint>

#include "adaptband/young/ets_model.h"

namespace adaptband {

// The numbers kept, and so the last refit; the members kept from a refit.
constexpr int kLongestYoungHistory = 256;
constexpr int kYoungMembers = 6;
// The first refit.
constexpr int kFirstYoungRefit = 12;

struct YoungModels {
  std::int32_t period = 1;  // the season's period (1: none; above kLongestEtsPeriod: none)
  std::int32_t most = kYoungMembers;  // members kept from a refit, 1 to kYoungMembers
  std::int32_t members = 0;           // fitted members, 0 before the first refit
  std::int64_t count = 0;             // numbers taken
  double scale = 1;                   // the unit the members run in
  EtsModel member[kYoungMembers] = {};
  double weight[kYoungMembers] = {};
  double history[kLongestYoungHistory] = {};
};

// Whether the models refit after the count-th number.
bool refitsAt(std::int64_t count);

// A young series' models at a period (1 for none), keeping at most `most`
// members from each refit (1: the form of least AICc alone).
YoungModels youngModels(int period, int most = kYoungMembers);

// Takes the next number: every member moves its state by it, and on the
// schedule the members are fitted again on the history so far.
void take(YoungModels& models, double y);

struct OneStepLaw {
  bool ready = false;  // a member is fitted and its law finite
  double mean = 0;
  double variance = 0;
};

// The law of the next number, in the numbers' own units.
OneStepLaw oneStepLaw(const YoungModels& models);

struct YoungBand {
  bool ready = false;
  double lower = 0;
  double upper = 0;
};

// The central band of the one-step law at coverage P (0 < P < 1): the mean
// less and plus the normal quantile at (1 + P) / 2 times the deviation.
YoungBand band(const YoungModels& models, double coverage);

}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_YOUNG_MODELS_H_
