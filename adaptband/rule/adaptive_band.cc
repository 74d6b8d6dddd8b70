#include "adaptband/rule/adaptive_band.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "adaptband/numeric/pair.h"
#include "adaptband/rule/expert_band.h"
#include "exact/real_to_number.h"
#include "stream/loaded_bytes.h"

namespace adaptband {
namespace {

using stream::Band;
using stream::Number;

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

// A forecast of the numbers less their season, made one of the numbers.
double withStep(const AdaptiveBand& p, double plainForecast) {
  return withSeason(p.season, plainForecast, p.seasonStep);
}

// Whether the center keeps a state of its own: a field named by StateOf,
// as its row says (Kept::own).
template <Center c, typename = void>
struct HasState : std::false_type {};
template <Center c>
struct HasState<c, std::void_t<decltype(StateOf<c>::field)>> : std::true_type {};
template <std::size_t... I>
constexpr bool statesAsRowsSay(std::index_sequence<I...>) {
  return ((HasState<static_cast<Center>(I)>::value == (kCenterTable[I].kept == Kept::own)) && ...);
}
static_assert(statesAsRowsSay(std::make_index_sequence<kCenters>{}),
              "a field named by StateOf for each center kept in its own state, and only for those");

// A center's forecast of the next number less the last: the centers with
// a state of their own forecast the numbers less their season and add its
// step (the last number's is the step alone; the seasonal center's is the
// season's own).
template <Center c>
double forecastOf(const AdaptiveBand& p) {
  constexpr Kept kept = rowOf(c).kept;
  if constexpr (kept == Kept::step) {
    return p.seasonStep;
  } else if constexpr (kept == Kept::season) {
    return forecast(p.season);
  } else {
    return withStep(p, plainForecast(p.*StateOf<c>::field, p.units.difference));
  }
}

// Each center's forecast, held within kLargestForecast; 0 for one not in
// use. The last number's, the season's step, is kept whichever is used.
// Center by center as constants, so that each forecastOf is its own.
template <Center c>
void computeCenter(AdaptiveBand& p) {
  p.centers[index(c)] = rowOf(c).kept == Kept::step || uses(p, c) ? sane(forecastOf<c>(p)) : 0;
}
template <std::size_t... I>
void computeEach(AdaptiveBand& p, std::index_sequence<I...>) {
  (computeCenter<static_cast<Center>(I)>(p), ...);
}

void computeCenters(AdaptiveBand& p) {
  p.seasonStep = sane(stepAdded(p.season));
  computeEach(p, std::make_index_sequence<kCenters>{});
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

// The jump the season is told of: with seasons drawn, one for the seasons
// (seasonsJump); before, one for the seasonal center in use, whose level
// (Holt-Winters') restarts.
bool seasonJumped(const AdaptiveBand& p, double dy) {
  if (isDrawn(p.season)) return seasonsJump(p, dy);
  return uses(p, Center::seasonal) && isJump(p, Center::seasonal, dy);
}

// Every center adds the season's step: the season learns the difference dy
// whichever center is used. Returns what the update moved the long seasons
// by at the number just taken: the autoregression learns the numbers less
// their long seasons as the harmonics now draw them, and that move comes
// out of its difference, which otherwise would pile the fits' changes up in
// its levels as if the numbers had moved. (The short seasons' steps, an
// error's share at a time, are left in: on a quarterly series taking them
// out did worse.)
double updateSeason(AdaptiveBand& p, Number y, double dy) {
  const double inScales = dy * p.units.perDifference;
  const SeasonNews news =
      update(p.season, {y, dy, inScales, p.units.difference, seasonJumped(p, dy), p.longSeason});
  p.longSeason = news.longSeason;
  // What the autoregression learnt before a season was drawn, with the
  // season mostly in the numbers, weighs little after; a long season given
  // is drawn at the end of its first cycle, and the bands' scales, swollen
  // by a cycle of errors with no season, then start their means again (see
  // kScalesHeldAsAtFirstFit).
  for (int i = 0; i < news.drawnAnew; ++i) forgetDownTo(p.ar, config::kForgottenToAtNewSeason);
  if (news.firstDrawn) restartScales(p.bands, config::kScalesHeldAsAtFirstFit);
  return news.longMoved;
}

// A center with a state of its own, in use, learns the number, told
// whether it is a jump for it; the others have nothing of their own to
// learn.
template <Center c>
void learnCenter(AdaptiveBand& p, double dy, double plain, double plainInScales) {
  if constexpr (rowOf(c).kept == Kept::own) {
    if (uses(p, c)) learn(p.*StateOf<c>::field, {plain, plainInScales, isJump(p, c, dy)});
  }
}
template <std::size_t... I>
void learnEach(AdaptiveBand& p, double dy, double plain, double plainInScales,
               std::index_sequence<I...>) {
  (learnCenter<static_cast<Center>(I)>(p, dy, plain, plainInScales), ...);
}

// The centers learn the difference dy; a center whose error is a jump for
// its band restarts its level. The centers but the seasonal one learn the
// numbers less their season (with no season known, the step is 0: the
// numbers themselves), as the season stood before it learnt dy. The season
// learns first; the jumps told after are the same, for they are told by
// the bands' centers and scales, which the season's update leaves as they
// stand (restartScales starts their means again, each scale kept).
void updateCenters(AdaptiveBand& p, Number y, double dy) {
  const double plain = lessSeason(p.season, dy, p.seasonStep);
  const double longMoved = updateSeason(p, y, dy);
  double plainInScales = plain * p.units.perDifference;
  plainInScales -= longMoved * p.units.perDifference;
  learnEach(p, dy, plain, plainInScales, std::make_index_sequence<kCenters>{});
  addMagnitude(p.differenceScale, dy);
}

// Whether every center's own state is sound by its own check.
template <Center c>
bool centerSound(const AdaptiveBand& state, const AdaptiveBand& made) {
  if constexpr (rowOf(c).kept == Kept::own) {
    return isSound(state.*StateOf<c>::field, made.*StateOf<c>::field);
  } else {
    return true;
  }
}
template <std::size_t... I>
bool centersSound(const AdaptiveBand& state, const AdaptiveBand& made, std::index_sequence<I...>) {
  return (centerSound<static_cast<Center>(I)>(state, made) && ...);
}

// The handicap of each band in the mixture (see kSpeedHandicaps).
struct Handicaps {
  double of[kExperts];
  constexpr Handicaps() : of() {
    for (int i = 0; i < kExperts; ++i) {
      of[i] = 1 + config::kSpeedHandicaps[speedIndex(kBandKinds[i].speed)];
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
    addMagnitude(p.arJumpScale, dy - p.centers[index(Center::ar)],
                 config::kBandScaleWeights[kQuick], config::kBandScaleCaps[kQuick]);
  }
}

void renewWeights(AdaptiveBand& p) {
  bool inUse[kExperts];
  for (int i = 0; i < kExperts; ++i) {
    inUse[i] = (!p.fixed || i < 2) &&
               !(kBandKinds[i].center == Center::ar && p.seen < config::kAutoregressionJoinsAt);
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
  if (p.seen >= config::kRefitAt && p.units.difference != before) {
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
  const double size =
      std::fabs(static_cast<double>(p.last) - (addsStep(p.season) ? p.longSeason : 0));
  p.size += config::kSizeRate * (size - p.size);
  return std::max({1.0, size, config::kSmallestSizeShare * p.size});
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
  if (++p.sinceWeights >= config::kWeightsEvery) {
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

constexpr bool onlyTheAutoregressionHasAJumpScale() {
  for (const CenterRow& row : kCenterTable) {
    if (row.jumps == JumpsBy::ownScale && row.center != Center::ar) return false;
  }
  return true;
}
static_assert(onlyTheAutoregressionHasAJumpScale(),
              "the one scale kept for a center's jumps alone is arJumpScale");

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
  return std::max(config::kLeastWidthShare,
                  std::min(config::kMostWidthShare, 1 / (config::kWidthShareOfAlpha * alpha)));
}

std::optional<AdaptiveBand> makeAdaptiveBand(double coverage, std::optional<Center> fixed) {
  Settings settings;
  settings.coverage = coverage;
  settings.center = fixed;
  return makeAdaptiveBand(settings);
}

std::optional<AdaptiveBand> makeAdaptiveBand(const Settings& settings) {
  const double coverage = settings.coverage;
  const std::optional<Center> fixed = settings.center;
  const std::optional<conformal::BandCalibrator> calibrator = conformal::makeBandCalibrator(
      coverage, config::kCalibratorStepShift, config::kCalibratorLimits, config::kCalibratorWarmup,
      conformal::ScaleRule{calibratorWidthShare(1 - coverage)});
  if (!calibrator) return std::nullopt;
  AdaptiveBand p;
  p.alpha = 1 - coverage;
  p.penalty = 2 / p.alpha;
  p.fixed = fixed;
  p.calibrator = *calibrator;
  makeSeasonModel(p.season, settings.seasons, !fixed || *fixed == Center::seasonal);
  double weight[kExperts];
  double cap[kExperts];
  for (int i = 0; i < kExperts; ++i) {
    weight[i] = config::kBandScaleWeights[speedIndex(kBandKinds[i].speed)];
    cap[i] = config::kBandScaleCaps[speedIndex(kBandKinds[i].speed)];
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
    takeFirst(p.season, y);
    computeCenters(p);
    computeOffsets(p);
    return firstBand(y);
  }
  const double dy = stream::differenceAsDouble(y, p.last);
  if (p.seen < config::kRefitAt && ++p.seen == config::kRefitAt) restartScales(p.bands, 0);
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
      !stream::holdsOptional(state.fixed)) {
    return false;
  }
  if (!(state.alpha == made.alpha && state.penalty == made.penalty) || state.fixed != made.fixed) {
    return false;
  }
  if (state.seen < 0 || state.seen > config::kRefitAt) return false;
  if (state.sinceWeights < 0 || state.sinceWeights >= config::kWeightsEvery) return false;
  return isSound(state.season, made.season) && isSound(state.calibrator, made.calibrator) &&
         isSound(state.differenceScale) &&
         centersSound(state, made, std::make_index_sequence<kCenters>{}) &&
         isSound(state.arJumpScale) && isSound(state.bands, made.bands) && isSound(state.mixture);
}

}  // namespace adaptband
