// Autoregression: the next difference as a linear function of the last two
// differences, of how far the last number lies from a slow level of the
// numbers and from a quick one, and of a constant, fitted by discounted
// least squares: running sums of the regressors' products and of their
// products with the difference that followed, each number weighing a
// little less than the one after it (a memory that grows from about 128
// numbers to 1024 as the numbers come), solved anew every kSolveEvery
// numbers (the fit moves slowly; solving is most of the cost). The
// differences catch alternation (a difference that flips sign each number)
// and short cycles; the distance from the level catches numbers that
// return towards it (noise that carries over a few numbers around a level
// that wanders slowly, cycles of a few dozen numbers), which the
// differences alone fit poorly; the distance from the quick level (a mean
// over the last few numbers) draws on more of the recent differences than
// the last two, each weighing less the older it is (a weekly CO2 series,
// sunspots' cycle). A third level, slower, joins once the sums count
// several times its span: its distance and the first level's together draw
// a level between theirs (a combination of two rates), which a stream whose
// level wanders slowly under noise that carries over (5-minute or minute
// readings) fits better than either rate alone. The differences enter in
// units of their running scale, clipped, so that a lone jump cannot wreck
// the fit.
#ifndef ADAPTBAND_CENTERS_AUTOREGRESSION_H_
#define ADAPTBAND_CENTERS_AUTOREGRESSION_H_

#include "adaptband/centers/center_number.h"
#include "adaptband/centers/config.h"

namespace adaptband {

// The regressors: the last difference, the one before, the distance from
// the slow level, from the quick one, from the slowest, and 1.
constexpr int kRegressors = 6;
// Their products i <= j, row by row: 00 01 02 03 04 05 11 12 ... 55.
constexpr int kProducts = kRegressors * (kRegressors + 1) / 2;

struct Autoregression {
  double coefficients[kRegressors] = {};
  double gram[kProducts] = {};     // discounted sums of z_i z_j
  double cross[kRegressors] = {};  // and of z_i times the difference after
  double last[2] = {};             // the last two differences, in scales, newest first
  double fromLevel = 0;            // the last number less the slow level, in scales
  double fromQuick = 0;            // and less the quick level
  double fromSlowest = 0;          // and less the slowest level
  int sinceSolve = 0;
};

// The next difference in scales (multiply by the scale for the forecast).
double forecastInScales(const Autoregression& ar);

// Adds the new difference x (in scales) to the sums, shifts it into the
// regressors, and solves for the coefficients every kSolveEvery numbers;
// after a jump (x a jump for the center's band) the levels restart at the
// new number.
void update(Autoregression& ar, double x, bool jumped);

// Forgets what the sums hold down to count numbers' worth, their fit kept:
// what a stream showed before its numbers changed meaning (a season taken
// out of them) then weighs little against what comes.
void forgetDownTo(Autoregression& ar, double count);

// The unit of the differences (their running scale) changes from u to
// u / ratio: the sums, the regressors and the constant's coefficient are
// restated in the new unit, so that every number the sums hold counts in
// the unit of the newest, and the forecast in numbers is unchanged. (Left
// in the units they came in, a level's distance and the products of
// earlier numbers would weigh by how the scale stood then.)
void changeUnit(Autoregression& ar, double ratio);

// Solves the sums for the coefficients, held at 0 where the fit has gone
// astray or the sums say nothing.
void solve(Autoregression& ar);

// Whether a state filled from bytes (a saved one) counts the numbers since
// the last solve as update leaves them: 0 to kSolveEvery - 1 (a count past
// it would run on to overflow).
bool isSound(const Autoregression& ar);

// As the rule takes every center (center_number.h): the forecast in scales
// times the unit, the difference learnt in scales, and sound whatever the
// options (they make every autoregression alike).
inline double plainForecast(const Autoregression& ar, double unit) {
  return forecastInScales(ar) * unit;
}
inline void learn(Autoregression& ar, const CenterNumber& n) {
  update(ar, n.plainInScales, n.jumped);
}
inline bool isSound(const Autoregression& ar, const Autoregression&) { return isSound(ar); }

}  // namespace adaptband

#endif  // ADAPTBAND_CENTERS_AUTOREGRESSION_H_
