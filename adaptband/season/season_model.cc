#include "adaptband/season/season_model.h"

#include <cmath>
#include <new>

#include "stream/loaded_bytes.h"

namespace adaptband {
namespace {

FourierHolt fourierHolt(const SeasonList& seasons) {
  return makeFourierHolt(seasons, config::kSeasonalLevelRate, config::kSeasonalTrendRate,
                         config::kSeasonalSeasonRate);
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
int shortPeriodTaken(const SeasonModel& s) {
  return s.shortTaken ? static_cast<int>(s.known.period[0]) : 0;
}

// A long period found: the seasonal center becomes Holt with its Fourier
// season (beside the short period taken, if the long one is a multiple of
// it: a day within a week), learnt from the next number on, and the other
// centers add its step, as with the periods given.
void takeLongPeriod(SeasonModel& s, int period, double unit) {
  // The places of the short and the long period in the seasons so far.
  const int shortBefore = s.shortTaken ? 0 : -1;
  const int longBefore = s.longPeriod != 0 ? s.known.periods - 1 : -1;
  // A short period the long one is not a whole number of cycles of was not
  // a season of it (or the long one is wrong): the long one takes its place.
  if (s.shortTaken && period % shortPeriodTaken(s) != 0) s.shortTaken = false;
  FourierHolt holt = fourierHolt(foundSeasons(shortPeriodTaken(s), period));
  int from[kMostPeriods] = {-1, -1, -1, -1};
  from[0] = s.shortTaken ? shortBefore : longBefore;
  if (s.shortTaken) from[1] = longBefore;
  // What is learnt so far is kept: a period found anew near the last one
  // turns each of its harmonics at the new speed from here on.
  if (from[0] >= 0 || from[1] >= 0) holt = carriedOver(s.known, holt, from);
  // A long period new to the seasons starts from the block means that
  // showed it, beside a short one carried over.
  const int longIndex = holt.periods - 1;
  if (from[longIndex] < 0) {
    const int size = sizeSpanning(s.longFinder, period);
    if (size >= 0) {
      double means[kBlocksKept];
      const int n = blockMeans(s.longFinder, size, means);
      startSeason(holt, longIndex, means, n, blockSize(size), sinceBlock(s.longFinder, size), unit);
    }
  }
  new (&s.known) FourierHolt(holt);
  s.seasonsKnown = true;
  s.longPeriod = period;
}

// A short period found and learnt for kCyclesBeforeShort cycles: the
// seasonal center becomes Holt with the Fourier season of that period,
// drawn from the phases' terms of Holt-Winters, and the other centers add
// its step, as with the period given (they forecast the numbers less their
// season, which on short seasonal series does far better than the
// seasonal center alone). The period is kept from then on; a long period
// found later is drawn beside it.
void takeShortPeriod(SeasonModel& s) {
  const SeasonalHolt found = s.found.holt;
  const FourierHolt holt = fromPhases(found, fourierHolt(foundSeasons(found.period, 0)));
  new (&s.known) FourierHolt(holt);
  s.seasonsKnown = true;
  s.shortTaken = true;
}

// Holt-Winters and the short finder learn the number; a period found that
// Holt-Winters has seen a whole of becomes its period (a plain Holt stays
// as it is before), and one learnt long enough is taken.
void learnFound(SeasonModel& s, const SeasonNumber& number, SeasonNews& news) {
  FoundSeason& found = s.found;
  const bool looking = s.findsLong;
  if (looking) update(found.holt, number.dy, number.jumped);
  addNumber(found.finder, number.y, number.inScales);
  const int period = found.finder.period;
  if (period != found.holt.period &&
      !(found.holt.period == 0 && found.holt.seen < static_cast<std::uint64_t>(period))) {
    double newestFirst[kLongestPeriod];
    lastDifferences(found.finder, newestFirst);
    changePeriod(found.holt, period, newestFirst);
  }
  if (looking && found.holt.period != 0 && found.holt.period == period &&
      period <= config::kLongestShortTaken && found.holt.cycles >= config::kCyclesBeforeShort) {
    takeShortPeriod(s);
    ++news.drawnAnew;
  }
}

// The Fourier seasons learn the number.
void learnKnown(SeasonModel& s, const SeasonNumber& number, SeasonNews& news) {
  FourierHolt& holt = s.known;
  news.drawn = true;
  const bool stepAdded = addsStep(s);
  const double longAhead = longSeasonAhead(holt);
  const bool unfitted = hasUnfittedLongSeason(holt);
  update(holt, number.dy, number.jumped);
  news.longSeason = longSeasonBehind(holt);
  if (stepAdded) news.longMoved = news.longSeason - longAhead;
  // A long season given is drawn at the end of its first cycle.
  if (unfitted && !hasUnfittedLongSeason(holt)) {
    ++news.drawnAnew;
    news.firstDrawn = true;
  }
}

}  // namespace

SeasonModel::Stage stage(const SeasonModel& season) {
  using Stage = SeasonModel::Stage;
  if (!season.seasonsKnown) return season.findsLong ? Stage::looking : Stage::none;
  if (season.longPeriod != 0) return Stage::longFound;
  return season.shortTaken ? Stage::shortTaken : Stage::given;
}

void makeSeasonModel(SeasonModel& season, const SeasonList& seasons, bool looks) {
  if (seasons.count > 0) {
    season.seasonsKnown = true;
    new (&season.known) FourierHolt(fourierHolt(seasons));
  } else {
    season.findsLong = looks;
  }
}

void takeFirst(SeasonModel& season, stream::Number y) {
  if (!season.seasonsKnown) addNumber(season.found.finder, y, 0);
}

SeasonNews update(SeasonModel& s, const SeasonNumber& number) {
  SeasonNews news;
  news.longSeason = number.longSeason;
  if (s.seasonsKnown) {
    learnKnown(s, number, news);
  } else {
    learnFound(s, number, news);
  }
  if (s.findsLong) {
    if (!s.seasonsKnown) s.longFinder.shortPeriod = s.found.finder.period;
    addDifference(s.longFinder, number.inScales);
    if (s.longFinder.period != s.longPeriod) {
      takeLongPeriod(s, s.longFinder.period, number.unit);
      ++news.drawnAnew;
    }
  }
  return news;
}

bool isSound(const SeasonModel& state, const SeasonModel& made) {
  if (!stream::holdsBool(state.seasonsKnown) || !stream::holdsBool(state.findsLong) ||
      !stream::holdsBool(state.shortTaken)) {
    return false;
  }
  if (state.findsLong != made.findsLong) return false;
  // Seasons known from the options, or from the long period found: the
  // period its finder holds (taken with the number that found it).
  if (!isSound(state.longFinder)) return false;
  const bool longFound = state.findsLong && state.longPeriod != 0;
  if (state.longPeriod != (state.findsLong ? state.longFinder.period : 0) ||
      state.seasonsKnown != (made.seasonsKnown || longFound || state.shortTaken)) {
    return false;
  }
  // A short period taken: by a season that looks for periods, of a length
  // it takes, first in the list of seasons.
  int shortPeriod = 0;
  if (state.shortTaken) {
    const double length = state.known.period[0];  // range checked before it is made an int
    if (stage(made) != SeasonModel::Stage::looking ||
        !(length >= 2 && length <= config::kLongestShortTaken && length == std::floor(length))) {
      return false;
    }
    shortPeriod = static_cast<int>(length);
  }
  // The state in use, the one seasonsKnown names.
  return !state.seasonsKnown
             ? isSound(state.found.finder) && isSound(state.found.holt, made.found.holt)
         : longFound || state.shortTaken
             ? isSound(state.known,
                       fourierHolt(foundSeasons(shortPeriod, longFound ? state.longPeriod : 0)))
             : isSound(state.known, made.known);
}

}  // namespace adaptband
