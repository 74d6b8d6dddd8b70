#include "adaptband/rule/adaptive_band.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "adaptband/numeric/pair.h"
#include "exact/pi.h"
#include "exact/real_to_number.h"
#include "stream/loaded_bytes.h"

namespace adaptband {
namespace {

using stream::Band;
using stream::Number;

// The seasonal center's rates, with a period found or known.
constexpr double kSeasonalLevelRate = 0.1;
constexpr double kSeasonalTrendRate = 0.001;
constexpr double kSeasonalSeasonRate = 0.02;

// Cycles of a long period found that its season learns before the other
// centers add its step.
constexpr std::uint32_t kCyclesBeforeStep = 2;

// Forecasts are held within this many of any distance between two Numbers.
constexpr double kLargestForecast = 0x1p80;
// The mixed band goes to the calibrator with each side at the nearest whole
// number (the bands learn their coverage so, see kMissSlack); the
// calibrator rounds its answer outward.
constexpr double kRoundingSlack = 0.5;

constexpr int speedIndex(Speed speed) { return static_cast<int>(speed); }

double sane(double forecast) {
  if (!(forecast == forecast)) return 0;  // NaN
  return std::max(-kLargestForecast, std::min(kLargestForecast, forecast));
}

// Whether the center is updated and forecasts: the fixed one alone, or
// every center that has a band when they are mixed.
bool uses(const AdaptiveBand& p, Center c) { return p.fixed ? *p.fixed == c : isMixed(c); }

double seasonalForecast(const AdaptiveBand& p) {
  return p.seasonsKnown ? forecast(p.season.known) : forecast(p.season.found.holt);
}

// A forecast of the numbers less their season, made one of the numbers.
double withStep(const AdaptiveBand& p, double plainForecast) {
  return p.seasonsKnown ? plainForecast + p.seasonStep : plainForecast;
}

// Whether the centers other than the seasonal one add the season's step:
// with seasons known, once a long season found lately has learnt its first
// cycles (before that its step would be mostly noise). Beside a short
// season taken (learnt already) it is added at once: its harmonics count
// only as far as they stand above the noise.
bool addsStep(const AdaptiveBand& p) {
  return p.seasonsKnown &&
         (p.longPeriod == 0 || p.shortTaken || p.season.known.cycles[0] >= kCyclesBeforeStep);
}

// What a season taken or drawn anew leaves of the autoregression's sums:
// the numbers it fitted had the season in them otherwise (or a worse one).
constexpr double kForgottenToAtNewSeason = 16;
// When a long season is first drawn, the bands' scales count as this many
// errors in their means started again: a steady scale would take a thousand
// numbers to forget the first cycle's errors, and the errors of the next
// few alone are too few to tell a width by (starting from none, on
// 5-minute readings told their day, the bands came out too narrow, then
// too wide for long).
constexpr double kScalesHeldAsAtFirstFit = 64;

// Each center's forecast; 0 for one not in use.
void computeCenters(AdaptiveBand& p) {
  const double scale = p.units.difference;
  const double step = addsStep(p) ? sane(seasonStep(p.season.known)) : 0;
  p.seasonStep = step;
  p.centers[index(Center::last)] = step;
  p.centers[index(Center::smooth)] =
      uses(p, Center::smooth) ? sane(withStep(p, forecast(p.smooth))) : 0;
  p.centers[index(Center::holt)] = uses(p, Center::holt) ? sane(withStep(p, forecast(p.holt))) : 0;
  p.centers[index(Center::seasonal)] = uses(p, Center::seasonal) ? sane(seasonalForecast(p)) : 0;
  p.centers[index(Center::ar)] =
      uses(p, Center::ar) ? sane(withStep(p, forecastInScales(p.ar) * scale)) : 0;
  // A pair at a time, as the bands read them: a pair read from two separate
  // writes would wait for both to reach the cache.
  if (p.fixed) {
    for (int i = 0; i < kExperts; i += 2)
      storePair(p.bands.center + i, bothOf(p.centers[index(*p.fixed)]));
    return;
  }
  for (int i = 0; i < kExperts; i += 2) {
    storePair(p.bands.center + i, Pair{p.centers[index(kBandKinds[i].center)],
                                       p.centers[index(kBandKinds[i + 1].center)]});
  }
}

FourierHolt fourierHolt(const SeasonList& seasons) {
  return makeFourierHolt(seasons, kSeasonalLevelRate, kSeasonalTrendRate, kSeasonalSeasonRate);
}

// The seasons found, each with the harmonics it would have if given: a
// short period taken (0: none) and a long one (0: none). Together they
// stay within kMostHarmonics: a short one has at most 12.
SeasonList foundSeasons(int shortPeriod, int longPeriod) {
  SeasonList seasons;
  for (const int period : {shortPeriod, longPeriod}) {
    if (period == 0) continue;
    seasons.periods[seasons.count] = period;
    seasons.harmonics[seasons.count++] = defaultHarmonics(period);
  }
  return seasons;
}

// The short period taken, if any: the first of the seasons in use.
int shortPeriodTaken(const AdaptiveBand& p) {
  return p.shortTaken ? static_cast<int>(p.season.known.period[0]) : 0;
}

// A long period found: the seasonal center becomes Holt with its Fourier
// season (beside the short period taken, if the long one is a multiple of
// it: a day within a week), learnt from the next number on, and the other
// centers add its step, as with the periods given.
void takeLongPeriod(AdaptiveBand& p, int period) {
  // The places of the short and the long period in the seasons so far.
  const int shortBefore = p.shortTaken ? 0 : -1;
  const int longBefore = p.longPeriod != 0 ? p.season.known.periods - 1 : -1;
  // A short period the long one is not a whole number of cycles of was not
  // a season of it (or the long one is wrong): the long one takes its place.
  if (p.shortTaken && period % shortPeriodTaken(p) != 0) p.shortTaken = false;
  FourierHolt holt = fourierHolt(foundSeasons(shortPeriodTaken(p), period));
  int from[kMostPeriods] = {-1, -1, -1, -1};
  from[0] = p.shortTaken ? shortBefore : longBefore;
  if (p.shortTaken) from[1] = longBefore;
  // What is learnt so far is kept: a period found anew near the last one
  // turns each of its harmonics at the new speed from here on.
  if (from[0] >= 0 || from[1] >= 0) holt = carriedOver(p.season.known, holt, from);
  // A long period new to the seasons starts from the block means that
  // showed it, beside a short one carried over.
  const int longIndex = holt.periods - 1;
  if (from[longIndex] < 0) {
    const int size = sizeSpanning(p.longFinder, period);
    if (size >= 0) {
      double means[kBlocksKept];
      const int n = blockMeans(p.longFinder, size, means);
      startSeason(holt, longIndex, means, n, blockSize(size), sinceBlock(p.longFinder, size),
                  p.units.difference);
    }
  }
  new (&p.season.known) FourierHolt(holt);
  p.seasonsKnown = true;
  p.longPeriod = period;
  forgetDownTo(p.ar, kForgottenToAtNewSeason);
}

// A short period found and learnt for kCyclesBeforeShort cycles: the
// seasonal center becomes Holt with the Fourier season of that period,
// drawn from the phases' terms of Holt-Winters, and the other centers add
// its step, as with the period given (they forecast the numbers less their
// season, which on short seasonal series does far better than the
// seasonal center alone). The period is kept from then on; a long period
// found later is drawn beside it.
void takeShortPeriod(AdaptiveBand& p) {
  const SeasonalHolt found = p.season.found.holt;
  const int period = found.period;
  FourierHolt holt = fourierHolt(foundSeasons(period, 0));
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
  holt.cycles[0] = static_cast<std::uint32_t>(std::min<std::uint64_t>(found.cycles, 1000000));
  new (&p.season.known) FourierHolt(holt);
  p.seasonsKnown = true;
  p.shortTaken = true;
  forgetDownTo(p.ar, kForgottenToAtNewSeason);
}

// The centers learn the difference dy; a center whose error is a jump for
// its band restarts its level.
void updateCenters(AdaptiveBand& p, Number y, double dy) {
  auto jumped = [&](Center c) { return isJump(p, c, dy); };
  // The centers but the seasonal one learn the numbers less their season
  // (with no season known, the step is 0: the numbers themselves).
  const double plain = p.seasonsKnown ? dy - p.seasonStep : dy;
  if (uses(p, Center::smooth)) update(p.smooth, plain, jumped(Center::smooth));
  if (uses(p, Center::holt)) update(p.holt, plain, jumped(Center::holt));
  const double inScales = dy * p.units.perDifference;
  double plainInScales = plain * p.units.perDifference;
  if (p.seasonsKnown) {
    FourierHolt& holt = p.season.known;
    const bool stepAdded = addsStep(p);
    const double longBefore = longSeasonAhead(holt);
    const bool unfitted = hasUnfittedLongSeason(holt);
    // Every center adds the season's step: it is learnt whichever is used.
    update(holt, dy, seasonsJump(p, dy));
    // The autoregression learns the numbers less their long seasons as the
    // harmonics now draw them: what the update moved the long seasons by
    // at the number just taken (a new fit, mostly) comes out of its
    // difference, which otherwise would pile the fits' changes up in its
    // levels as if the numbers had moved. (The short seasons' steps, an
    // error's share at a time, are left in: on a quarterly series taking
    // them out cost 5%.)
    p.longSeason = longSeasonBehind(holt);
    if (stepAdded) plainInScales -= (p.longSeason - longBefore) * p.units.perDifference;
    // A long season given is drawn at the end of its first cycle: what the
    // autoregression learnt before, with the season mostly in the numbers,
    // weighs little after, and the bands' scales, swollen by a cycle of
    // errors with no season, start their means again (see
    // kScalesHeldAsAtFirstFit).
    if (unfitted && !hasUnfittedLongSeason(holt)) {
      forgetDownTo(p.ar, kForgottenToAtNewSeason);
      restartScales(p.bands, kScalesHeldAsAtFirstFit);
    }
  } else {
    FoundSeason& found = p.season.found;
    if (uses(p, Center::seasonal)) update(found.holt, dy, jumped(Center::seasonal));
    addNumber(found.finder, y, inScales);
    // A period it has not seen a whole of leaves a plain Holt as it is.
    const int period = found.finder.period;
    if (period != found.holt.period &&
        !(found.holt.period == 0 && found.holt.seen < static_cast<std::uint64_t>(period))) {
      double newestFirst[kLongestPeriod];
      lastDifferences(found.finder, newestFirst);
      changePeriod(found.holt, period, newestFirst);
    }
    if (uses(p, Center::seasonal) && found.holt.period != 0 && found.holt.period == period &&
        period <= kLongestShortTaken && found.holt.cycles >= kCyclesBeforeShort)
      takeShortPeriod(p);
  }
  if (p.findsLong) {
    if (!p.seasonsKnown) p.longFinder.shortPeriod = p.season.found.finder.period;
    addDifference(p.longFinder, inScales);
    if (p.longFinder.period != p.longPeriod) takeLongPeriod(p, p.longFinder.period);
  }
  if (uses(p, Center::ar)) update(p.ar, plainInScales, jumped(Center::ar));
  addMagnitude(p.differenceScale, dy);
}

// The handicap of each band in the mixture (see kSpeedHandicaps).
struct Handicaps {
  double of[kExperts];
  constexpr Handicaps() : of() {
    for (int i = 0; i < kExperts; ++i) {
      of[i] = 1 + kSpeedHandicaps[speedIndex(kBandKinds[i].speed)];
    }
  }
};
constexpr Handicaps kHandicaps;

// Scores every center's band against dy, then lets each band learn from it.
void scoreBands(AdaptiveBand& p, double dy) {
  double scores[kExperts];
  update(p.bands, dy, p.alpha / 2, p.penalty, scores);
  addScores(p.mixture, scores, kHandicaps.of, p.units.perScore);
  // Mixed, like the bands' scales, the autoregression's jump scale takes
  // the error before its jump is told.
  if (!p.fixed) {
    constexpr int kQuick = speedIndex(Speed::quick);
    addMagnitude(p.arJumpScale, dy - p.centers[index(Center::ar)], kBandScaleWeights[kQuick],
                 kBandScaleCaps[kQuick]);
  }
}

void renewWeights(AdaptiveBand& p) {
  bool inUse[kExperts];
  for (int i = 0; i < kExperts; ++i) {
    inUse[i] = (!p.fixed || i < 2) &&
               !(kBandKinds[i].center == Center::ar && p.seen < kAutoregressionJoinsAt);
  }
  weights(p.mixture, inUse, p.weights);
  p.sinceWeights = 0;
}

// Once the bands' scales are warm they move by a few percent in
// kWeightsEvery numbers: the units are then renewed with the weights, not
// for every number. From kRefitAt on, the autoregression's sums follow the
// unit of the differences (before, the unit is the mean of a handful of
// differences, and the sums are young: on the short real series restating
// them so early cost as much as it won).
void renewUnits(AdaptiveBand& p) {
  const double before = p.units.difference;
  p.units.difference = divisor(p.differenceScale);
  if (p.seen >= kRefitAt && p.units.difference != before) {
    changeUnit(p.ar, before / p.units.difference);
  }
  p.units.perDifference = 1 / p.units.difference;
  p.units.perScore = 1 / leastDivisor(p.bands);
}

// The unit of the relative bands, from the number just taken less its long
// seasons (see kSmallestSizeShare); the mean size takes it first. A day's
// cycle of hundreds of readings is most often a load that comes and goes
// around a level, its noise the level's: bands that swelled and shrank
// with it did worse. A short season stays in: a monthly series whose
// swings grow with its level (a multiplicative season) is common.
double relativeUnit(AdaptiveBand& p) {
  const double size = std::fabs(static_cast<double>(p.last) - (addsStep(p) ? p.longSeason : 0));
  p.size += kSizeRate * (size - p.size);
  return std::max({1.0, size, kSmallestSizeShare * p.size});
}

// Every band's offsets for the next number, kept to score the band by.
void computeOffsets(AdaptiveBand& p) {
  const double unit = relativeUnit(p);
  for (int i = 0; i < kExperts; ++i) {
    if (kBandKinds[i].relative) p.bands.unit[i] = unit;
  }
  answerOffsets(p.bands);
}

Offsets mixedOffsets(AdaptiveBand& p) {
  if (++p.sinceWeights >= kWeightsEvery) {
    renewWeights(p);
    renewUnits(p);
  } else if (!p.bands.warm) {
    renewUnits(p);
  }
  // Two sums each side, of the bands at even and at odd places, as the two
  // lanes of a pair: the additions need not wait on one another.
  static_assert(kExperts % 2 == 0, "the bands go in pairs");
  Pair lower = bothOf(0);
  Pair upper = bothOf(0);
  for (int i = 0; i < kExperts; i += 2) {
    const Pair weight = loadPair(p.weights + i);
    lower += weight * loadPair(p.bands.lower + i);
    upper += weight * loadPair(p.bands.upper + i);
  }
  return {lower[0] + lower[1], upper[0] + upper[1]};
}

// The band last + offsets, each side rounded to the nearest whole number
// (halves inward), held at the 64-bit limits, the upper bound never below
// the lower.
Band bandAround(Number last, Offsets o) {
  const Number lower = exact::addRoundedDown(last, o.lower + kRoundingSlack);
  return {lower, std::max(lower, exact::addRoundedUp(last, o.upper - kRoundingSlack))};
}

}  // namespace

bool isJump(const AdaptiveBand& p, Center c, double dy) {
  if (p.fixed) return isJump(p.bands, kFixedJumpBand, dy);
  if (rowOf(c).jumps != JumpsBy::ownScale) return isJump(p.bands, kJumpBands[index(c)], dy);
  return isJump(p.arJumpScale, p.centers[index(Center::ar)], dy);
}

bool seasonsJump(const AdaptiveBand& p, double dy) {
  if (!uses(p, Center::seasonal)) return false;
  return isJump(p, Center::seasonal, dy) && (!uses(p, Center::ar) || isJump(p, Center::ar, dy));
}

double calibratorWidthShare(double alpha) {
  return std::max(1.0 / 8, std::min(1.0 / 2, 1 / (80 * alpha)));
}

std::optional<AdaptiveBand> makeAdaptiveBand(double coverage, std::optional<Center> fixed) {
  BandOptions options;
  options.coverage = coverage;
  options.center = fixed;
  return makeAdaptiveBand(options);
}

std::optional<AdaptiveBand> makeAdaptiveBand(const BandOptions& options) {
  const double coverage = options.coverage;
  const std::optional<Center> fixed = options.center;
  const std::optional<conformal::BandCalibrator> calibrator = conformal::makeBandCalibrator(
      coverage, kCalibratorStepShift, kCalibratorLimits, kCalibratorWarmup,
      conformal::ScaleRule{calibratorWidthShare(1 - coverage)});
  if (!calibrator) return std::nullopt;
  AdaptiveBand p;
  p.alpha = 1 - coverage;
  p.penalty = 2 / p.alpha;
  p.fixed = fixed;
  p.calibrator = *calibrator;
  p.smooth.minRate = 0.3;
  p.holt.levelRate = 0.05;
  p.holt.trendRate = 0.002;
  p.season.found.holt.levelRate = kSeasonalLevelRate;
  p.season.found.holt.trendRate = kSeasonalTrendRate;
  p.season.found.holt.seasonRate = kSeasonalSeasonRate;
  if (options.seasons.count > 0) {
    p.seasonsKnown = true;
    new (&p.season.known) FourierHolt(fourierHolt(options.seasons));
  } else {
    p.findsLong = !fixed || *fixed == Center::seasonal;
  }
  double weight[kExperts];
  double cap[kExperts];
  for (int i = 0; i < kExperts; ++i) {
    weight[i] = kBandScaleWeights[speedIndex(kBandKinds[i].speed)];
    cap[i] = kBandScaleCaps[speedIndex(kBandKinds[i].speed)];
  }
  p.bands = makeBandSet(p.alpha / 2, weight, cap);
  renewWeights(p);
  return p;
}

Band firstBand(Number y) { return {stream::saturatingSub(y, 1), stream::saturatingAdd(y, 1)}; }

Band nextBand(AdaptiveBand& p, Number y) {
  if (!p.started) {
    p.started = true;
    p.last = y;
    p.size = std::fabs(static_cast<double>(y));
    if (!p.seasonsKnown) addNumber(p.season.found.finder, y, 0);
    computeCenters(p);
    computeOffsets(p);
    return firstBand(y);
  }
  const double dy = stream::differenceAsDouble(y, p.last);
  if (p.seen < kRefitAt && ++p.seen == kRefitAt) restartScales(p.bands, 0);
  scoreBands(p, dy);
  if (p.calibrating) p.calibrator.observe(p.raw, y);
  p.calibrating = true;
  updateCenters(p, y, dy);
  p.last = y;
  computeCenters(p);
  computeOffsets(p);
  p.raw = bandAround(y, mixedOffsets(p));
  return p.calibrator.answer(p.raw);
}

bool isSound(const AdaptiveBand& state, const AdaptiveBand& made) {
  if (!stream::holdsBool(state.started) || !stream::holdsBool(state.calibrating) ||
      !stream::holdsBool(state.seasonsKnown) || !stream::holdsBool(state.findsLong) ||
      !stream::holdsBool(state.shortTaken) || !stream::holdsOptional(state.fixed)) {
    return false;
  }
  if (!(state.alpha == made.alpha && state.penalty == made.penalty) || state.fixed != made.fixed ||
      state.findsLong != made.findsLong) {
    return false;
  }
  if (state.seen < 0 || state.seen > kRefitAt) return false;
  if (state.sinceWeights < 0 || state.sinceWeights >= kWeightsEvery) return false;
  // Seasons known from the options, or from the long period found: the
  // period its finder holds (taken with the number that found it).
  if (!isSound(state.longFinder)) return false;
  const bool longFound = state.findsLong && state.longPeriod != 0;
  if (state.longPeriod != (state.findsLong ? state.longFinder.period : 0) ||
      state.seasonsKnown != (made.seasonsKnown || longFound || state.shortTaken)) {
    return false;
  }
  // A short period taken: by a predictor that looks for periods, of a
  // length it takes, first in the list of seasons.
  int shortPeriod = 0;
  if (state.shortTaken) {
    const double length = state.season.known.period[0];  // range checked before it is made an int
    if (made.seasonsKnown || !uses(made, Center::seasonal) ||
        !(length >= 2 && length <= kLongestShortTaken && length == std::floor(length))) {
      return false;
    }
    shortPeriod = static_cast<int>(length);
  }
  // The season's state in use, the one seasonsKnown names.
  const bool seasonSound =
      !state.seasonsKnown ? isSound(state.season.found.finder) &&
                                isSound(state.season.found.holt, made.season.found.holt)
      : longFound || state.shortTaken
          ? isSound(state.season.known,
                    fourierHolt(foundSeasons(shortPeriod, longFound ? state.longPeriod : 0)))
          : isSound(state.season.known, made.season.known);
  return seasonSound && isSound(state.calibrator, made.calibrator) &&
         isSound(state.differenceScale) && isSound(state.smooth, made.smooth) &&
         isSound(state.holt, made.holt) && isSound(state.ar) && isSound(state.arJumpScale) &&
         isSound(state.bands, made.bands) && isSound(state.mixture);
}

}  // namespace adaptband
