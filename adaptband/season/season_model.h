// SeasonModel: the season of adaptband's seasonal center, and the step the
// other centers add, as one state machine. It owns the period finders,
// Holt-Winters at a short period found online and the Fourier seasons of
// the periods given or found, and moves through its stages:
//
//   none        no period given and the seasonal center not used: the
//               short finder runs, nothing is drawn;
//   looking     no period given: Holt-Winters at the short period found,
//               and the long finder looks for a long one;
//   shortTaken  a short period found and learnt for kCyclesBeforeShort
//               whole cycles is taken, as if it were given: its Fourier
//               season replaces Holt-Winters;
//   longFound   a long period found (beside the short one taken, if the
//               long one is a multiple of it) is drawn as a Fourier season;
//   given       the periods of --season, drawn from the first number.
//
// Holt-Winters or the Fourier seasons, one or the other in the same bytes
// (a union), so that the predictor's size is bounded whatever the periods.
// The stage is kept, as it was saved, in the bytes of a few flags
// (seasonsKnown, findsLong, shortTaken, longPeriod) whose one reader is
// stage(): the state file holds AdaptiveBand as its bytes.
#ifndef ADAPTBAND_SEASON_SEASON_MODEL_H_
#define ADAPTBAND_SEASON_SEASON_MODEL_H_

#include <cstdint>

#include "adaptband/season/config.h"
#include "adaptband/season/fourier_season.h"
#include "adaptband/season/long_period_finder.h"
#include "adaptband/season/period_finder.h"
#include "adaptband/season/season_list.h"
#include "adaptband/season/seasonal_holt.h"
#include "stream/number.h"

namespace adaptband {

static_assert(config::kLongestShortTaken / 2 + kDefaultHarmonics <= kMostHarmonics,
              "a short season taken and a long one found fit in the harmonics");

struct FoundSeason {
  PeriodFinder finder;
  SeasonalHolt holt;
};

struct SeasonModel {
  enum class Stage { none, looking, shortTaken, longFound, given };

  // The bytes of the stage (read them through stage()): which state of the
  // union is in use, whether long periods are looked for, whether a short
  // period found is the first season in use, and the long period found.
  bool seasonsKnown = false;
  union {
    FoundSeason found;  // while no season is known
    FourierHolt known;  // once one is given or taken
  };
  bool findsLong = false;
  bool shortTaken = false;
  int longPeriod = 0;
  LongPeriodFinder longFinder;

  SeasonModel() : found() {}
};

SeasonModel::Stage stage(const SeasonModel& season);

// Whether seasons are drawn (the stages shortTaken, longFound and given):
// the Fourier seasons are in use, and the other centers learn the numbers
// less their season.
inline bool isDrawn(const SeasonModel& season) { return season.seasonsKnown; }

// The season of these periods (none: the short finder runs, and with looks
// the seasonal center is in use: Holt-Winters learns and long periods are
// looked for).
void makeSeasonModel(SeasonModel& season, const SeasonList& seasons, bool looks);

// The seasonal center's forecast of the next number less the last.
inline double forecast(const SeasonModel& season) {
  return season.seasonsKnown ? forecast(season.known) : forecast(season.found.holt);
}

// Whether the other centers add the season's step: with seasons drawn,
// once a long season found lately has learnt its first cycles (before that
// its step would be mostly noise). Beside a short season taken (learnt
// already) it is added at once: its harmonics count only as far as they
// stand above the noise.
inline bool addsStep(const SeasonModel& s) {
  return s.seasonsKnown &&
         (s.longPeriod == 0 || s.shortTaken || s.known.cycles[0] >= config::kCyclesBeforeStep);
}

// The step the other centers add to their forecasts: the season's step to
// the next number when addsStep, else 0.
inline double stepAdded(const SeasonModel& season) {
  return addsStep(season) ? seasonStep(season.known) : 0;
}

// With seasons drawn, the other centers forecast the numbers less their
// season and add its step (as stepAdded gave it), and learn the differences
// less that step; without, the numbers themselves.
inline double withSeason(const SeasonModel& season, double plainForecast, double step) {
  return isDrawn(season) ? plainForecast + step : plainForecast;
}
inline double lessSeason(const SeasonModel& season, double dy, double step) {
  return isDrawn(season) ? dy - step : dy;
}

// The first number of the stream.
void takeFirst(SeasonModel& season, stream::Number y);

// The number the season learns, with what the rule tells of it.
struct SeasonNumber {
  stream::Number y;
  double dy;        // y less the number before
  double inScales;  // dy in units of the differences' scale
  double unit;      // that scale
  // A jump for the season in use: Holt-Winters' level (while looking), or
  // the Fourier seasons' level, restarts.
  bool jumped;
  double longSeason;  // the long seasons at the number before, as last told
};

// What the season's update tells the other centers.
struct SeasonNews {
  bool drawn = false;  // whether seasons were drawn when the number came
  // The long seasons, as the harmonics draw them after the update, at the
  // number just taken (the one before's when none are drawn); and, when
  // the other centers add the step, what the update moved them by there (a
  // new fit, mostly), which the autoregression leaves out of its
  // difference.
  double longSeason = 0;
  double longMoved = 0;
  // Seasons taken or drawn anew with the number (the autoregression's sums,
  // which had the season in them, forget down to a few numbers for each),
  // and whether a long season given was drawn at the end of its first
  // cycle (the bands' scales, swollen by a cycle of errors with no season,
  // start their means again).
  int drawnAnew = 0;
  bool firstDrawn = false;
};

// Learns the number: Holt-Winters and the short finder, or the Fourier
// seasons; the long finder; a short period taken or a long one found.
SeasonNews update(SeasonModel& season, const SeasonNumber& number);

// Whether a season filled from bytes (a saved state) is one update can
// leave from made, the season of the options it is loaded under: its
// flags hold 0 or 1 (read as bytes) and name one stage, looking as made
// does, the long period the finder's, a short period taken only while
// looking, of a length taken, first in the list, and the state in use
// sound by its own check.
bool isSound(const SeasonModel& state, const SeasonModel& made);

}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_SEASON_MODEL_H_
