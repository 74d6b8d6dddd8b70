#include "adaptband/season/fourier_season.h"

#include <algorithm>
#include <cmath>

#include "exact/pi.h"

namespace adaptband {
namespace {

// The cycles Holt-Winters learnt that a short period taken carries over, at
// most (a count, held within the 32 bits of cycles).
constexpr std::uint64_t kMostCycles = 1000000;

// Whether the frequency k / period is one of the first harmonics of an
// earlier period of the list.
bool heardBefore(const SeasonList& seasons, int index, int k) {
  const double frequency = k / seasons.periods[index];
  for (int i = 0; i < index; ++i) {
    const double j = frequency * seasons.periods[i];  // the harmonic of period i
    const double whole = std::nearbyint(j);
    if (whole >= 1 && whole <= seasons.harmonics[i] && std::fabs(j - whole) < 1e-9) return true;
  }
  return false;
}

// A harmonic's share of an error before its period's rate: 2 / P, and
// 1 / P for the harmonic at P / 2 (its sine is 0 at every number). Worked
// out when needed (at the end of a cycle) rather than kept, which keeps a
// predictor smaller.
double baseGain(const FourierHolt& holt, int h) {
  const double period = holt.period[holt.periodOf[h]];
  return (2 * holt.harmonicNumber[h] == period ? 1 : 2) / period;
}

// Each harmonic's gain: its base gain times its period's rate, all scaled
// down together where their sum would pass 1.
void setGains(FourierHolt& holt) {
  double rate[kMostPeriods];
  for (int p = 0; p < holt.periods; ++p) {
    // The errors shrink as the harmonics learn within a cycle: a step r
    // per cycle, taken number by number, closes 1 - e^-r of the distance.
    // Per cycle 1 / (c + 1) of it is closed so (at most 1 - e^-2 in the
    // first), as a plain mean of the cycles would.
    const double share = std::max(holt.seasonRate, 1.0 / (static_cast<double>(holt.cycles[p]) + 1));
    rate[p] = std::min(config::kFirstCycleRate, -std::log1p(-share));
    // A period fitted over its cycles learns nothing step by step.
    if (holt.cyclesSummed[p] >= 1) rate[p] = 0;
  }
  double gain[kMostHarmonics];
  double sum = 0;
  for (int h = 0; h < holt.harmonics; ++h) {
    gain[h] = baseGain(holt, h) * rate[holt.periodOf[h]];
    sum += gain[h];
  }
  const double share = (1 - holt.slowRate) * (sum > 1 ? 1 / sum : 1);
  for (int h = 0; h < holt.harmonics; ++h) holt.gain[h] = static_cast<float>(gain[h] * share);
}

// The variance of harmonic h's value from the noise it learnt from: a
// value that takes a gain g of each error turns a quarter each step in its
// pair, so its noise settles at about g times the errors' mean square; a
// value fitted over m whole cycles holds a cycle's noise over m (see
// kOneCycleNoise and kNoiseNeighbours).
double noiseOf(const FourierHolt& holt, int h) {
  const int p = holt.periodOf[h];
  const int m = holt.cyclesSummed[p];
  if (m < 1) return holt.gain[h] * holt.errorSquare;
  if (m == 1) return config::kOneCycleNoise * baseGain(holt, h) * holt.errorSquare;
  double sum = 0;
  int count = 0;
  const int first = std::max(0, h - config::kNoiseNeighbours);
  const int last = std::min(holt.harmonics - 1, h + config::kNoiseNeighbours);
  for (int g = first; g <= last; ++g) {
    if (holt.periodOf[g] != p) continue;
    sum += holt.cycleNoise[g];
    ++count;
  }
  return sum / count / m;
}

// Stein's unbiased estimate of the squared error of a harmonic of value x
// (two numbers, noise of mean square v in all) shrunk to
// x (1 - lambda / |x|^2), or to 0 where |x|^2 <= lambda: v + lambda^2 /
// |x|^2 where kept, |x|^2 - v where left out. With lambda = c v, the
// first is v + c^2 (v^2 / |x|^2): a harmonic's square, noise and v^2 /
// |x|^2 (its `spent`) are worked out once for all the multiples.
struct Shrinkable {
  double square;
  double noise;
  double spent;
};

double squareOf(const FourierHolt& holt, int h) {
  return holt.value[h] * holt.value[h] + holt.quadrature[h] * holt.quadrature[h];
}

// The multiple of kNoiseMultiples whose risk over period p's harmonics is
// least; the first where none is (a risk not a number).
double noiseMultiple(const FourierHolt& holt, int p, const Shrinkable harmonic[]) {
  double multiple = config::kNoiseMultiples[0];
  double least = 0;
  for (const double c : config::kNoiseMultiples) {
    double risk = 0;
    for (int h = holt.firstHarmonic[p]; h < holt.firstHarmonic[p + 1]; ++h) {
      const Shrinkable& x = harmonic[h];
      risk += x.square > c * x.noise ? x.noise + c * c * x.spent : x.square - x.noise;
    }
    if (c == config::kNoiseMultiples[0] || risk < least) {
      least = risk;
      multiple = c;
    }
  }
  return multiple;
}

// Each harmonic's share in the season: 1 less a multiple of the variance
// its value holds from noise over its square, at least 0 (a positive-part
// James-Stein estimate). A harmonic the noise draws is left out, one far
// above it counts whole: many harmonics then cost little on a smooth
// season, and draw the steps of a sharp one (a weekend). The multiple is
// each period's own, the one whose risk over its harmonics Stein's
// estimate tells least: a smooth daily cycle of few harmonics among 36
// shrinks its many harmonics of noise harder than the plain estimate does
// (which leaves each a fifth of its noise), a weekly one with a weekend's
// steps keeps more of its many real ones (`tools/seed-eval` on 5-minute
// and hourly readings told their periods).
void setShrink(FourierHolt& holt) {
  holt.sinceShrink = 0;
  Shrinkable harmonic[kMostHarmonics];
  for (int h = 0; h < holt.harmonics; ++h) {
    const double square = squareOf(holt, h);
    const double noise = noiseOf(holt, h);
    // Spent counts only where the square passes a multiple of the noise.
    harmonic[h] = {square, noise, square > 0 ? noise * noise / square : 0};
  }
  double multiple[kMostPeriods];
  for (int p = 0; p < holt.periods; ++p) multiple[p] = noiseMultiple(holt, p, harmonic);
  for (int h = 0; h < holt.harmonics; ++h) {
    const double square = harmonic[h].square;
    const double lambda = multiple[holt.periodOf[h]] * harmonic[h].noise;
    const double s = square > lambda ? 1 - lambda / square : 0;
    holt.shrink[h] = s == s ? static_cast<float>(s) : 0.0f;
  }
}

// The season at the number just taken: each harmonic turned back once.
double back(const FourierHolt& holt, int h) {
  return holt.cosStep[h] * holt.value[h] - holt.sinStep[h] * holt.quadrature[h];
}

// At the end of a cycle of period p: its harmonics become the least
// squares fit of a line and the period's harmonics to the numbers of its
// whole cycles (since its sums began), which is the plain mean of what the
// cycles showed with the level's drift taken out; number by number, steps
// on the errors of a young season are drawn mostly by the last few hundred
// numbers, which on a season of hundreds of numbers is noisy. Over whole
// cycles the harmonics are orthogonal to each other and to a constant,
// not to the line: the line's slope comes first, from the sums less what
// the harmonics account for (a Schur complement); over a single cycle the
// harmonics can draw nearly any line (a sawtooth), and the slope is taken
// as 0. A harmonic learnt before its sums began (from block means, or a
// period found) keeps that as one cycle's worth among the cycles learnt.
// The levels lose the change of the season at the number just taken.
void takeSums(FourierHolt& holt, int p) {
  const double n = holt.numbersSummed[p];
  // Each harmonic's projection Y = sum of y_j e^(-i omega j) and the
  // line's on it G = sum of j e^(-i omega j) = n / (e^(-i omega) - 1) over
  // whole cycles; the turn by n steps, cos and sin of n omega.
  struct Fit {
    double yReal, yImag, gReal, gImag, share, cos, sin;
  };
  Fit fit[kMostHarmonics];
  double slopeSum = holt.sumOfPlacedLevels[p] - (n - 1) / 2 * holt.sumOfLevels[p];
  double slopeSquares = n * (n * n - 1) / 12;
  for (int h = 0; h < holt.harmonics; ++h) {
    if (holt.periodOf[h] != p) continue;
    Fit& f = fit[h];
    const double omega = std::atan2(holt.sinStep[h], holt.cosStep[h]);
    const double turn = std::fmod(omega * n, 2 * exact::kPi);
    f.cos = std::cos(turn);
    f.sin = std::sin(turn);
    // The sums R = sumValue - i sumQuadrature were turned on by n steps:
    // turned back, Y.
    const double rReal = holt.sumValue[h];
    const double rImag = -holt.sumQuadrature[h];
    f.yReal = f.cos * rReal + f.sin * rImag;
    f.yImag = f.cos * rImag - f.sin * rReal;
    const double zReal = holt.cosStep[h] - 1;
    const double zImag = -holt.sinStep[h];
    const double zSquare = zReal * zReal + zImag * zImag;
    f.gReal = n * zReal / zSquare;
    f.gImag = -n * zImag / zSquare;
    f.share = baseGain(holt, h) * holt.period[p] / n;  // 2 / n, 1 / n at P / 2
    // Re(conj(G) Y) and |G|^2, each counted by the harmonic's share.
    slopeSum -= f.share * (f.gReal * f.yReal + f.gImag * f.yImag);
    slopeSquares -= f.share * (f.gReal * f.gReal + f.gImag * f.gImag);
  }
  const double summed = holt.cyclesSummed[p];
  const double slope = summed >= 2 && slopeSquares > 0 ? slopeSum / slopeSquares : 0;
  const double weight = std::min(1.0, summed / holt.cycles[p]);
  double change = 0;
  double changeCounted = 0;
  for (int h = 0; h < holt.harmonics; ++h) {
    if (holt.periodOf[h] != p) continue;
    const Fit& f = fit[h];
    // The harmonic a e^(i omega j) with a = share (Y - slope G), turned on
    // to the next number (place n).
    const double aReal = f.share * (f.yReal - slope * f.gReal);
    const double aImag = f.share * (f.yImag - slope * f.gImag);
    const double wReal = f.cos * aReal - f.sin * aImag;
    const double wImag = f.cos * aImag + f.sin * aReal;
    const double before = back(holt, h);
    // The cycle's own fit less the mean of the ones before, m (w - value),
    // has m / (m - 1) times a cycle's noise.
    if (summed >= 2) {
      const double dv = wReal - holt.value[h];
      const double dq = -wImag - holt.quadrature[h];
      const double noise = summed * (summed - 1) * (dv * dv + dq * dq);
      holt.cycleNoise[h] += static_cast<float>((noise - holt.cycleNoise[h]) / (summed - 1));
    }
    // w = value - i quadrature.
    holt.value[h] += weight * (wReal - holt.value[h]);
    holt.quadrature[h] += weight * (-wImag - holt.quadrature[h]);
    const double moved = back(holt, h) - before;
    change += moved;
    changeCounted += holt.shrink[h] * moved;
  }
  holt.relative -= changeCounted;
  holt.slow -= change;
}

// A cycle of period p has ended: its sums begin, or take a cycle more and
// draw its harmonics, or, once it has learnt kCyclesFitted, end (a short
// period never sums).
void cycleEnd(FourierHolt& holt, int p) {
  if (holt.cycles[p] >= config::kCyclesFitted || holt.period[p] <= config::kLongestLearntStepwise) {
    holt.cyclesSummed[p] = kNotSumming;
    return;
  }
  if (holt.cyclesSummed[p] == kNotSumming) {
    holt.cyclesSummed[p] = 0;
    holt.levelSummed[p] = 0;
    holt.numbersSummed[p] = 0;
    holt.sumOfLevels[p] = 0;
    holt.sumOfPlacedLevels[p] = 0;
    for (int h = 0; h < holt.harmonics; ++h) {
      if (holt.periodOf[h] != p) continue;
      holt.sumValue[h] = 0;
      holt.sumQuadrature[h] = 0;
    }
    return;
  }
  ++holt.cyclesSummed[p];
  takeSums(holt, p);
}

// The sums of the periods summing take the number (a jump of the level is
// no season: left out), and turn one step.
void addToSums(FourierHolt& holt, double dy, bool jumped) {
  bool summing = false;
  for (int p = 0; p < holt.periods; ++p) {
    if (holt.cyclesSummed[p] == kNotSumming) continue;
    summing = true;
    if (!jumped) holt.levelSummed[p] += dy;
    holt.sumOfPlacedLevels[p] += holt.numbersSummed[p] * holt.levelSummed[p];
    holt.sumOfLevels[p] += holt.levelSummed[p];
    holt.numbersSummed[p] += 1;
  }
  if (!summing) return;
  for (int h = 0; h < holt.harmonics; ++h) {
    const int p = holt.periodOf[h];
    if (holt.cyclesSummed[p] == kNotSumming) continue;
    const double v = holt.sumValue[h] + holt.levelSummed[p];
    const double q = holt.sumQuadrature[h];
    holt.sumValue[h] = static_cast<float>(holt.cosStep[h] * v + holt.sinStep[h] * q);
    holt.sumQuadrature[h] = static_cast<float>(holt.cosStep[h] * q - holt.sinStep[h] * v);
  }
}

}  // namespace

FourierHolt makeFourierHolt(const SeasonList& seasons, double levelRate, double trendRate,
                            double seasonRate) {
  FourierHolt holt;
  holt.levelRate = levelRate;
  holt.trendRate = trendRate;
  holt.seasonRate = seasonRate;
  holt.periods = std::min(seasons.count, kMostPeriods);
  double longest = kShortestPeriod;
  for (int p = 0; p < holt.periods; ++p) {
    const double period = seasons.periods[p];
    longest = std::max(longest, period);
    holt.period[p] = period;
    holt.firstHarmonic[p] = static_cast<std::int8_t>(holt.harmonics);
    // A long period's sums begin with its first cycle, at the next number.
    holt.cyclesSummed[p] = period > config::kLongestLearntStepwise ? 0 : kNotSumming;
    for (int k = 1; k <= seasons.harmonics[p] && holt.harmonics < kMostHarmonics; ++k) {
      if (heardBefore(seasons, p, k)) continue;
      const int h = holt.harmonics++;
      const double angle = 2 * exact::kPi * k / period;
      holt.cosStep[h] = std::cos(angle);
      holt.sinStep[h] = std::sin(angle);
      holt.harmonicNumber[h] = static_cast<std::uint16_t>(k);
      holt.periodOf[h] = static_cast<std::int8_t>(p);
    }
  }
  for (int p = holt.periods; p <= kMostPeriods; ++p) {
    holt.firstHarmonic[p] = static_cast<std::int8_t>(holt.harmonics);
  }
  holt.slowRate = 1 / longest;
  setGains(holt);
  for (int h = 0; h < holt.harmonics; ++h) holt.shrink[h] = 1;
  return holt;
}

double forecast(const FourierHolt& holt) {
  double season = 0;
  for (int h = 0; h < holt.harmonics; ++h) season += holt.shrink[h] * holt.value[h];
  return holt.relative + holt.trend + season;
}

double longSeasonAhead(const FourierHolt& holt) {
  double season = 0;
  for (int p = 0; p < holt.periods; ++p) {
    if (!(holt.period[p] > config::kLongestLearntStepwise)) continue;
    for (int h = holt.firstHarmonic[p]; h < holt.firstHarmonic[p + 1]; ++h) {
      season += holt.shrink[h] * holt.value[h];
    }
  }
  return season;
}

double longSeasonBehind(const FourierHolt& holt) {
  double season = 0;
  for (int p = 0; p < holt.periods; ++p) {
    if (!(holt.period[p] > config::kLongestLearntStepwise)) continue;
    for (int h = holt.firstHarmonic[p]; h < holt.firstHarmonic[p + 1]; ++h) {
      season += holt.shrink[h] * back(holt, h);
    }
  }
  return season;
}

bool hasUnfittedLongSeason(const FourierHolt& holt) {
  for (int p = 0; p < holt.periods; ++p) {
    if (holt.period[p] > config::kLongestLearntStepwise && holt.cycles[p] == 0) return true;
  }
  return false;
}

double seasonStep(const FourierHolt& holt) {
  // The number just taken is a step back: each harmonic turned back once.
  double step = 0;
  for (int h = 0; h < holt.harmonics; ++h) {
    step += holt.shrink[h] * (holt.value[h] - back(holt, h));
  }
  return step;
}

void startSeason(FourierHolt& holt, int which, const double* means, int n, int block, int since,
                 double unit) {
  if (which < 0 || which >= holt.periods) return;
  const double period = holt.period[which];
  const int cycles = static_cast<int>(n * block / period);
  const int used = static_cast<int>(std::lround(cycles * period / block));
  if (cycles < 1 || used < 2 || used > n) return;
  const double* x = means + (n - used);
  double mean = 0;
  for (int j = 0; j < used; ++j) mean += x[j];
  mean /= used;
  double last = 0;  // the season at the last number
  for (int h = 0; h < holt.harmonics; ++h) {
    if (holt.periodOf[h] != which) continue;
    const double omega = std::atan2(holt.sinStep[h], holt.cosStep[h]);  // 2 pi k / period
    // A block mean holds a harmonic times its averaging's gain; from half
    // a turn a block on, block means cannot tell it from a slower one.
    const double gain = std::sin(omega * block / 2) / (block * std::sin(omega / 2));
    if (!(gain > config::kLeastBlockGain) || !(omega * block < exact::kPi)) continue;
    double a = 0;
    double b = 0;
    for (int j = 0; j < used; ++j) {
      // The block's middle, in numbers from the next one.
      const double tau = -(since + (used - 1 - j) * static_cast<double>(block) + (block + 1) / 2.0);
      a += (x[j] - mean) * std::cos(omega * tau);
      b += (x[j] - mean) * std::sin(omega * tau);
    }
    const double share = (2 * baseGain(holt, h) * period / 2 == 1 ? 1.0 : 2.0) / used / gain * unit;
    holt.value[h] = a * share;
    holt.quadrature[h] = b * share;
    last += back(holt, h);
  }
  holt.relative -= last;
  holt.slow -= last;
  holt.cycles[which] = 1;
  setGains(holt);
}

FourierHolt carriedOver(const FourierHolt& before, FourierHolt after,
                        const int (&from)[kMostPeriods]) {
  after.relative = before.relative;
  after.trend = before.trend;
  after.slow = before.slow;
  after.errorSquare = before.errorSquare;
  for (int h = 0; h < after.harmonics; ++h) {
    const int source = from[after.periodOf[h]];
    for (int g = 0; g < before.harmonics; ++g) {
      if (source >= 0 && before.periodOf[g] == source &&
          before.harmonicNumber[g] == after.harmonicNumber[h]) {
        after.value[h] = before.value[g];
        after.quadrature[h] = before.quadrature[g];
        after.shrink[h] = before.shrink[g];
        after.sumValue[h] = before.sumValue[g];
        after.sumQuadrature[h] = before.sumQuadrature[g];
        break;
      }
    }
  }
  for (int p = 0; p < after.periods; ++p) {
    const int source = from[p];
    if (source < 0 || source >= before.periods) continue;
    after.cycles[p] = before.cycles[source];
    // The sums go on where the cycles do; a period that moved begins its
    // sums anew at the end of its cycle.
    after.cyclesSummed[p] = kNotSumming;
    if (before.period[source] == after.period[p]) {
      after.intoCycle[p] = before.intoCycle[source];
      after.cyclesSummed[p] = before.cyclesSummed[source];
      after.levelSummed[p] = before.levelSummed[source];
      after.numbersSummed[p] = before.numbersSummed[source];
      after.sumOfLevels[p] = before.sumOfLevels[source];
      after.sumOfPlacedLevels[p] = before.sumOfPlacedLevels[source];
    }
  }
  setGains(after);
  return after;
}

void update(FourierHolt& holt, double dy, bool jumped) {
  // The season as forecast (each harmonic its share), and as learnt.
  double season = 0;
  double learnt = 0;
  for (int h = 0; h < holt.harmonics; ++h) {
    season += holt.shrink[h] * holt.value[h];
    learnt += holt.value[h];
  }
  if (jumped) {
    holt.relative = -season;
    holt.slow = -learnt;
  } else {
    // Each level is the new number less its season, after the update:
    // level + rate e - y = (level - y) + rate e, with level - y = -(e + season).
    const double error = dy - (holt.relative + holt.trend + season);
    holt.relative = -(1 - holt.levelRate) * error - season;
    holt.trend += holt.trendRate * error;
    const double seasonError = dy - (holt.slow + learnt);
    holt.slow = -(1 - holt.slowRate) * seasonError - learnt;
    for (int h = 0; h < holt.harmonics; ++h) holt.value[h] += holt.gain[h] * seasonError;
    // Started over from this error where it is not finite (a state loaded
    // may hold anything): an infinity would stay, and NaN would leave every
    // share 0 for good.
    const double square = seasonError * seasonError;
    const double mean = holt.errorSquare + config::kErrorSquareRate * (square - holt.errorSquare);
    holt.errorSquare = std::isfinite(mean) ? mean : square;
  }
  // The next number's season is the harmonics turned one step.
  for (int h = 0; h < holt.harmonics; ++h) {
    const double v = holt.value[h];
    const double q = holt.quadrature[h];
    holt.value[h] = holt.cosStep[h] * v + holt.sinStep[h] * q;
    holt.quadrature[h] = holt.cosStep[h] * q - holt.sinStep[h] * v;
  }
  addToSums(holt, dy, jumped);
  bool cycleEnded = false;
  for (int p = 0; p < holt.periods; ++p) {
    holt.intoCycle[p] += 1;
    if (holt.intoCycle[p] >= holt.period[p]) {
      holt.intoCycle[p] -= holt.period[p];
      if (holt.cycles[p] < 0xffffffffu) ++holt.cycles[p];
      cycleEnded = true;
      cycleEnd(holt, p);
    }
  }
  if (cycleEnded) setGains(holt);
  if (++holt.sinceShrink >= config::kShrinkEvery) setShrink(holt);
}

bool isSound(const FourierHolt& holt, const FourierHolt& made) {
  constexpr double kTurnSlack = 0x1p-40;
  if (!(holt.levelRate == made.levelRate && holt.trendRate == made.trendRate &&
        holt.seasonRate == made.seasonRate && holt.slowRate == made.slowRate) ||
      holt.harmonics != made.harmonics || holt.periods != made.periods) {
    return false;
  }
  for (int p = 0; p <= kMostPeriods; ++p) {
    if (holt.firstHarmonic[p] != made.firstHarmonic[p]) return false;
  }
  for (int h = 0; h < kMostHarmonics; ++h) {
    if (holt.periodOf[h] != made.periodOf[h] || holt.harmonicNumber[h] != made.harmonicNumber[h] ||
        !(std::fabs(holt.cosStep[h] - made.cosStep[h]) <= kTurnSlack) ||
        !(std::fabs(holt.sinStep[h] - made.sinStep[h]) <= kTurnSlack)) {
      return false;
    }
  }
  if (holt.sinceShrink < 0 || holt.sinceShrink >= config::kShrinkEvery) return false;
  for (int p = 0; p < kMostPeriods; ++p) {
    if (!(holt.period[p] == made.period[p])) return false;
    if (p < holt.periods && !(holt.intoCycle[p] >= 0 && holt.intoCycle[p] < holt.period[p])) {
      return false;
    }
    const std::int32_t summed = holt.cyclesSummed[p];
    if (p < holt.periods && summed != kNotSumming &&
        !(holt.period[p] > config::kLongestLearntStepwise && summed >= 0 &&
          static_cast<std::uint32_t>(summed) <= std::min(holt.cycles[p], config::kCyclesFitted))) {
      return false;
    }
  }
  return true;
}

FourierHolt fromPhases(const SeasonalHolt& found, FourierHolt holt) {
  const int period = found.period;
  double mean = 0;
  for (int j = 0; j < period; ++j) mean += found.season[j];
  mean /= period;
  for (int h = 0; h < holt.harmonics; ++h) {
    const double omega = 2 * exact::kPi * holt.harmonicNumber[h] / period;
    double a = 0;
    double b = 0;
    for (int j = 0; j < period; ++j) {
      const double x = found.season[(found.phase + j) % period] - mean;
      a += x * std::cos(omega * j);
      b += x * std::sin(omega * j);
    }
    const double share = (2 * holt.harmonicNumber[h] == period ? 1.0 : 2.0) / period;
    holt.value[h] = a * share;
    holt.quadrature[h] = b * share;
  }
  holt.relative = found.relative + mean;
  holt.trend = found.trend;
  holt.slow = holt.relative;
  holt.cycles[0] = static_cast<std::uint32_t>(std::min<std::uint64_t>(found.cycles, kMostCycles));
  return holt;
}

}  // namespace adaptband
