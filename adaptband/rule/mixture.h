// Mixture: weights for the centers' bands from how well each has scored
// recently. Each band's interval score, divided by a scale common to all
// bands at that number (so the weights do not depend on the stream's
// units), is added to a discounted sum; a band weighs (best sum / its sum)
// to the power 32, so that a band 2% worse than the best weighs about half
// as much, one 10% worse a twentieth.
#ifndef ADAPTBAND_RULE_MIXTURE_H_
#define ADAPTBAND_RULE_MIXTURE_H_

#include <algorithm>

#include "adaptband/rule/center_table.h"

namespace adaptband {

constexpr int kExperts = kBands;  // one a band of the table of centers

struct Mixture {
  double losses[kExperts] = {};
};

// The interval score of [lower, upper] for the value y, with the penalty
// 2 / alpha for miscoverage alpha worked out by the caller. Without
// branches: a side that holds y adds penalty times 0.
inline double intervalScoreWithPenalty(double lower, double upper, double y, double penalty) {
  double score = upper - lower;
  score += penalty * std::max(0.0, lower - y);
  score += penalty * std::max(0.0, y - upper);
  return score;
}

// The interval score of [lower, upper] for the value y at miscoverage alpha.
inline double intervalScore(double lower, double upper, double y, double alpha) {
  return intervalScoreWithPenalty(lower, upper, y, 2 / alpha);
}

// Adds one number's scores, each multiplied by perUnit (the reciprocal of a
// scale common to the bands, so that the sums do not depend on the stream's
// units) and by its band's handicap (at least 1: a band whose width is
// noisier must score clearly better to win).
void addScores(Mixture& mixture, const double scores[kExperts], const double handicaps[kExperts],
               double perUnit);

// The weights of the bands in use, summing to 1; the others weigh 0.
void weights(const Mixture& mixture, const bool inUse[kExperts], double out[kExperts]);

// Whether a state filled from bytes (a saved one) is one: any sums are,
// NaN and infinities too (they reach the answer as a band held at the
// 64-bit limits, never as an index or a count).
inline bool isSound(const Mixture&) { return true; }

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_MIXTURE_H_
