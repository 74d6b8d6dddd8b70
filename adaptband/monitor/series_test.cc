/*
 * Tests isSound from both sides: states that takeNumber reaches must pass it, and states damaged
 * field by field, or reached under other options, must fail it. The first three tests start from a
 * fresh series, feed it a seeded stream of numbers, and hand isSound the fresh predictor as the
 * one to hold the state to. The damages sit in one table, each tagged with the state of the
 * season's union it needs, so that a damage is applied only where the fields it writes are in use.
 * The last test stands apart: it reads the documentation pages and compares the sizes they tell
 * with sizeof of the types.
 */
#include "adaptband/monitor/series.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adaptband/monitor/state_file.h"
#include "conformal/testing/hand_set_state.h"

namespace adaptband {
namespace {

using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;

// The tests below take an empty center as "auto". Seasons that cannot be read become the empty
// list, the same as a null pointer gives, so a new case must spell its seasons as readSeasons
// takes them, or it runs as one without seasons.
Settings optionsOf(double coverage, const char* center, const char* seasons) {
  Settings options;
  options.coverage = coverage;
  options.center = centerByName(center);
  if (seasons != nullptr) options.seasons = readSeasons(seasons).value.value_or(SeasonList{});
  return options;
}

// The series before its first number: answeredOnce is false, as isSound asks while the predictor
// has not started. value() throws for options that make no predictor, so a bad case fails rather
// than testing an empty state.
Series freshOf(const Settings& options) {
  Series series;
  series.predictor = makeAdaptiveBand(options).value();
  return series;
}

// A season of period 12 on a slow trend, with noise: the finder finds it.
Number seasonal(std::mt19937_64& random, int t) {
  // One cycle of 12 offsets. The trend adds 1 every 8 numbers (integer division) and the noise
  // lies within -5 and 5: at t = 12 the number is 10000 + 1 + 0 and the noise, so 9996 to 10006.
  static constexpr int kShape[12] = {0, 40, 90, 130, 150, 120, 60, 10, -40, -90, -60, -20};
  return 10000 + t / 8 + kShape[t % 12] + static_cast<Number>(random() % 11) - 5;
}

// An hourly metric: a day's season and a week's, with noise; the week is
// found as a long period.
Number weekly(std::mt19937_64& random, int t) {
  // The two waves line up, 168 being 7 times 24, and the week swings wider than the day (900
  // against 400), well clear of the noise of -30 to 30.
  const double day = 400 * std::sin(2 * 3.141592653589793 * t / 24);
  const double week = 900 * std::sin(2 * 3.141592653589793 * t / 168);
  return static_cast<Number>(std::lround(10000 + day + week)) + static_cast<Number>(random() % 61) -
         30;
}
// A count of numbers, not of weeks: 40 cycles of 168 are 6720 numbers. The damage test also tells
// its weekly case by this count, so another case there must not use the same one.
constexpr int kWeeks = 168 * 40;

// A season of period 40: found, and left to Holt-Winters (longer than the
// short seasons taken as given).
Number seasonal40(std::mt19937_64& random, int t) {
  // A swing of 300 either way against noise of at most 5, so that the period stands out within the
  // few hundred numbers the damage test feeds.
  return static_cast<Number>(std::lround(10000 + 300 * std::sin(2 * 3.141592653589793 * t / 40))) +
         static_cast<Number>(random() % 11) - 5;
}

// Steps of every size, jumps of 10^15 and the 64-bit limits among them.
Number hostile(std::mt19937_64& random, int t) {
  // Two draws in eight give a limit and one gives 0, 10^15 or 2 * 10^15; the other five give 7 at
  // even t and 0 to 99 at odd t. Quiet stretches thus lie between the jumps, and the state meets a
  // large step after small ones as well as after other large ones.
  switch (random() % 8) {
    case 0:
      return kNumberMax;
    case 1:
      return kNumberMin;
    case 2:
      return static_cast<Number>(random() % 3) * 1000000000000000;
    default:
      return t % 2 == 0 ? 7 : static_cast<Number>(random() % 100);
  }
}

using Stream = std::function<Number(std::mt19937_64&, int)>;

// Every state that numbers take a series to is sound, under options of
// every kind: each center, seasons known or found, coverages near both ends.
TEST(Series, EveryStateNumbersReachIsSound) {
  // Sets that leave the seasons to be found stand beside sets that give them, since the two start
  // in different states of the season's union. 365.25 is there for a period that is not a whole
  // count.
  const Settings optionSets[] = {
      optionsOf(0.9, "auto", nullptr),      optionsOf(0.5, "auto", nullptr),
      optionsOf(0.99, "auto", nullptr),     optionsOf(0.9, "last", nullptr),
      optionsOf(0.9, "smooth", nullptr),    optionsOf(0.9, "holt", nullptr),
      optionsOf(0.8, "seasonal", nullptr),  optionsOf(0.9, "ar", nullptr),
      optionsOf(0.9, "auto", "24"),         optionsOf(0.95, "seasonal", "24,168:3"),
      optionsOf(0.9, "last", "365.25:3,7"), optionsOf(0.9, "ar", "12"),
  };
  // The order matters: the checks after the run know the streams by index, 0 for the period of 12,
  // 1 for the weekly one and 5 for the period of 40. A new stream goes at the end.
  const Stream streams[] = {
      seasonal,
      weekly,
      hostile,
      [](std::mt19937_64&, int) -> Number { return 42; },
      [](std::mt19937_64&, int t) -> Number { return t % 2 == 0 ? kNumberMax : kNumberMin; },
      seasonal40,
  };
  // fresh serves twice: each stream starts from a copy of it, and its predictor, which takes no
  // number, is what isSound compares the running state with.
  for (const Settings& options : optionSets) {
    const Series fresh = freshOf(options);
    for (std::size_t s = 0; s < sizeof streams / sizeof streams[0]; ++s) {
      // Seeded by the stream's index alone, so each set of options meets the same numbers from a
      // given stream and a failure repeats when run again.
      std::mt19937_64 random(s);
      Series series = fresh;
      ASSERT_TRUE(isSound(series, fresh.predictor));
      int periodFound = 0;
      // The weekly stream needs many cycles of 168 before its period can be found; for the others
      // 2500 numbers are enough, about 208 cycles of 12 or 62 of 40.
      const int count = s == 1 ? kWeeks : 2500;
      int longFound = 0;
      for (int t = 0; t < count; ++t) {
        takeNumber(series, streams[s](random, t));
        // Checked after each number and not just at the end, because a state can be saved between
        // any two numbers. The assertion stops at the first unsound state, which names the number
        // that led to it.
        ASSERT_TRUE(isSound(series, fresh.predictor)) << "stream " << s << ", number " << t;
        // found shares its bytes with known, so it is read only while the seasons are not known.
        // The largest period is kept along the way because found is gone once a period is taken as
        // a season: by the end there is nothing left to read it from.
        if (!series.predictor.season.seasonsKnown) {
          periodFound = std::max(periodFound, series.predictor.season.found.holt.period);
        }
        // longPeriod lies outside the union and can be read in either state.
        longFound = std::max(longFound, series.predictor.season.longPeriod);
      }
      // The seasonal stream's period, found and then taken as a season: the
      // states with a season in use were among those checked; and the
      // period of 40, found and kept by Holt-Winters.
      const bool looks =
          !options.seasons.count && (!options.center || options.center == Center::seasonal);
      // 12 is seen here only if some state held it in found before the seasons were taken from it,
      // so both stages are proved to have been among the states checked. shortTaken is asserted
      // before known is read, since known means nothing in the other state.
      if (s == 0 && looks) {
        EXPECT_EQ(periodFound, 12);
        ASSERT_TRUE(series.predictor.season.shortTaken);
        EXPECT_EQ(series.predictor.season.known.period[0], 12);
      }
      // The opposite outcome: the period stays in found, so seasonsKnown must still be false
      // before found is read.
      if (s == 5 && looks) {
        ASSERT_FALSE(series.predictor.season.seasonsKnown);
        EXPECT_EQ(series.predictor.season.found.holt.period, 40);
      }
      // And the weekly stream's week, a long period: the seasons it turns
      // into were checked too.
      if (s == 1 && series.predictor.season.findsLong) {
        EXPECT_EQ(longFound, 168);
      }
    }
  }
}

// Writes through bytes, so a field can be given a value its type has no way to hold, as a damaged
// file could. Nothing checks the range: at + size must stay within the field.
template <class T>
void putBytes(T& field, const void* bytes, std::size_t size, std::size_t at = 0) {
  std::memcpy(reinterpret_cast<unsigned char*>(&field) + at, bytes, size);
}

// A plain assignment would turn 2 into true and store 1, and the damage would be lost.
void putByte(bool& flag, unsigned char byte) { putBytes(flag, &byte, 1); }

// The bool's other value, written as its byte.
void flip(bool& flag) {
  // The flag is read as a byte and its lowest bit turned, 0 to 1 or 1 to 0, so the result is a
  // proper bool: isSound has to refuse it for what it says, not for how it is stored.
  unsigned char byte = 0;
  std::memcpy(&byte, &flag, 1);
  putByte(flag, static_cast<unsigned char>(byte ^ 1));
}

// The fixed center's optional made to hold this flag and this number.
void putFixed(AdaptiveBand& p, unsigned char flag, int center) {
  // The number goes in first and the flag last, so the flag stands as asked whatever bytes the
  // number covered. A flag of 0 makes an empty optional that still carries the number's bytes.
  putBytes(p.fixed, &center, sizeof center);
  putBytes(p.fixed, &flag, 1, stream::kOptionalFlagAt<Center>);
}

// The type deduced for value decides how many bytes are written, so it must be as wide as the
// field at that place: a bool takes std::uint8_t{2}, where a plain 2 would run over the bytes
// after it.
template <class T>
void putInCalibrator(AdaptiveBand& p, std::size_t at, T value) {
  putBytes(p.calibrator, &value, sizeof value, at);
}

// Offsets from the start of the calibrator, which is how putInCalibrator takes them.
conformal::HandSetState::Places calibratorPlaces(const AdaptiveBand& p) {
  return conformal::HandSetState::placesIn(p.calibrator);
}

// A period of 12 for the seasonal Holt, with as many differences seen.
SeasonalHolt& withPeriod(SeasonalHolt& h) {
  // Gives even a fresh series a period to damage. seen is raised to 12 if it was below and
  // otherwise left alone, because a period longer than the differences seen is a damage of its
  // own. The callers set their bad value on the reference returned, after these lines, or it would
  // be overwritten.
  h.period = 12;
  h.seen = std::max<std::uint64_t>(h.seen, 12);
  h.phase = 0;
  h.intoCycle = 0;
  return h;
}

// Which state of the season's union a damage needs: found and known for damages meant for one
// member, any for those that hold in both.
enum class Needs { any, found, known };

// what is printed when a damage goes unnoticed, so it should name the damage on its own; apply
// changes the series it is given, a copy made for it.
struct Damage {
  const char* what;
  Needs needs;
  std::function<void(Series&)> apply;
};

// finderOf and holtOf reach into found and knownOf into known, so a damage using them must be
// marked Needs::found or Needs::known to match. longOf reaches a field beside the union and goes
// with any.
PeriodFinder& finderOf(Series& s) { return s.predictor.season.found.finder; }
SeasonalHolt& holtOf(Series& s) { return s.predictor.season.found.holt; }
FourierHolt& knownOf(Series& s) { return s.predictor.season.known; }
LongPeriodFinder& longOf(Series& s) { return s.predictor.season.longFinder; }

// Each entry must leave the series unsound in every case it is applied to, fresh and used. A value
// written here must therefore differ from what the field can hold in all of them: one that happens
// to equal the field's own value changes nothing, and the test fails.
const Damage kDamages[] = {
    // The series and the predictor's own fields.
    {"answeredOnce a byte of 2", Needs::any, [](Series& s) { putByte(s.answeredOnce, 2); }},
    {"answeredOnce flipped", Needs::any, [](Series& s) { flip(s.answeredOnce); }},
    {"started a byte of 2", Needs::any, [](Series& s) { putByte(s.predictor.started, 2); }},
    {"calibrating a byte of 255", Needs::any,
     [](Series& s) { putByte(s.predictor.calibrating, 255); }},
    {"shortTaken a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.season.shortTaken, 2); }},
    {"a short period taken with the seasons found", Needs::found,
     [](Series& s) { s.predictor.season.shortTaken = true; }},
    {"a short period taken past the longest taken", Needs::known,
     [](Series& s) {
       // Where the series has already taken a short period, the flag keeps its value and the
       // length alone is wrong: one past the longest is the nearest length to refuse.
       s.predictor.season.shortTaken = true;
       knownOf(s).period[0] = config::kLongestShortTaken + 1;
     }},
    {"a short period taken of a NaN length", Needs::known,
     [](Series& s) {
       s.predictor.season.shortTaken = true;
       knownOf(s).period[0] = std::nan("");
     }},
    {"a short period taken of a broken length", Needs::known,
     [](Series& s) {
       s.predictor.season.shortTaken = true;
       // Seasons given in the options may have a broken length (24.5 is one below), but a period
       // taken from the finder comes from an int, so no run reaches 12.5 this way.
       knownOf(s).period[0] = 12.5;
     }},
    {"seasonsKnown a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.season.seasonsKnown, 2); }},
    {"seasonsKnown flipped (the other state of the union read)", Needs::any,
     [](Series& s) { flip(s.predictor.season.seasonsKnown); }},
    {"the fixed center's flag a byte of 2", Needs::any,
     [](Series& s) { putFixed(s.predictor, 2, 0); }},
    {"a fixed center of no name", Needs::any, [](Series& s) { putFixed(s.predictor, 1, 7); }},
    {"a fixed center below the names", Needs::any,
     [](Series& s) { putFixed(s.predictor, 1, INT_MIN); }},
    {"another fixed center", Needs::any,
     [](Series& s) {
       // The next center round the five, so never the same one: 4 becomes 0. With none fixed it is
       // 2. Either way the number is within 0 to 4, and only the comparison with the options can
       // show it wrong.
       const int other = s.predictor.fixed ? (static_cast<int>(*s.predictor.fixed) + 1) % 5 : 2;
       putFixed(s.predictor, 1, other);
     }},
    {"no fixed center, or one", Needs::any,
     [](Series& s) {
       // Turns the flag alone from what the options gave: a fixed center becomes none, and none
       // becomes center 3.
       putFixed(s.predictor, s.predictor.fixed ? 0 : 1, s.predictor.fixed ? 0 : 3);
     }},
    {"another alpha", Needs::any, [](Series& s) { s.predictor.alpha = 0.2; }},
    {"a NaN penalty", Needs::any, [](Series& s) { s.predictor.penalty = std::nan(""); }},
    {"numbers seen past the refit", Needs::any,
     [](Series& s) { s.predictor.seen = config::kRefitAt + 1; }},
    {"numbers seen below 0", Needs::any, [](Series& s) { s.predictor.seen = -1; }},
    {"numbers since the weights at their renewal", Needs::any,
     [](Series& s) { s.predictor.sinceWeights = config::kWeightsEvery; }},
    {"numbers since the weights next to overflow", Needs::any,
     [](Series& s) { s.predictor.sinceWeights = INT_MAX; }},
    {"numbers since the weights below 0", Needs::any,
     [](Series& s) { s.predictor.sinceWeights = -1; }},
    // The calibrator.
    {"the calibrator's bool a byte of 2", Needs::any,
     [](Series& s) {
       putInCalibrator(s.predictor, calibratorPlaces(s.predictor).scaled, std::uint8_t{2});
     }},
    {"the calibrator's step past 64 bits", Needs::any,
     [](Series& s) { putInCalibrator(s.predictor, calibratorPlaces(s.predictor).stepShift, 60); }},
    {"the calibrator's ticks next to overflow", Needs::any,
     [](Series& s) {
       // kNumberMax is a Number, so the write is as wide as that type.
       putInCalibrator(s.predictor, calibratorPlaces(s.predictor).lowerTicks, kNumberMax);
     }},
    {"the calibrator's numbers observed past its warm-up", Needs::any,
     [](Series& s) {
       putInCalibrator(s.predictor, calibratorPlaces(s.predictor).observed,
                       config::kCalibratorWarmup.numbers + 1);
     }},
    // The scales, the smoothed centers, the autoregression, the bands.
    {"the differences' scale started a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.differenceScale.started, 2); }},
    {"the differences' scale warm a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.differenceScale.warm, 2); }},
    {"a level of no numbers", Needs::any, [](Series& s) { s.predictor.smooth.since = 0; }},
    {"a level of another rate", Needs::any, [](Series& s) { s.predictor.smooth.minRate = 0.5; }},
    {"a Holt of another rate", Needs::any, [](Series& s) { s.predictor.holt.trendRate = 0.5; }},
    {"an autoregression past its solve", Needs::any,
     [](Series& s) { s.predictor.ar.sinceSolve = config::kSolveEvery; }},
    {"an autoregression next to overflow", Needs::any,
     [](Series& s) { s.predictor.ar.sinceSolve = INT_MAX; }},
    {"an autoregression below 0", Needs::any, [](Series& s) { s.predictor.ar.sinceSolve = -1; }},
    {"the bands started a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.bands.started, 2); }},
    {"the bands warm a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.bands.warm, 2); }},
    {"a band of another weight", Needs::any, [](Series& s) { s.predictor.bands.weight[1] = 0.5; }},
    {"a band of another cap", Needs::any, [](Series& s) { s.predictor.bands.cap[3] = 1e300; }},
    // The long period's finder, and the period it found.
    {"findsLong a byte of 2", Needs::any,
     [](Series& s) { putByte(s.predictor.season.findsLong, 2); }},
    {"findsLong flipped", Needs::any, [](Series& s) { flip(s.predictor.season.findsLong); }},
    {"a long period its finder does not hold", Needs::any,
     [](Series& s) { s.predictor.season.longPeriod = s.predictor.season.longFinder.period + 168; }},
    {"a long period found, and no seasons taken from it", Needs::found,
     [](Series& s) { s.predictor.season.longPeriod = s.predictor.season.longFinder.period = 168; }},
    {"a long period past the longest", Needs::any,
     [](Series& s) {
       // The finder's period is set to the same value, so that the two agree and the range is what
       // must refuse it; their disagreement has its own entry above.
       s.predictor.season.longPeriod = s.predictor.season.longFinder.period = 1 << 20;
     }},
    {"a long period below 0", Needs::any,
     [](Series& s) {
       s.predictor.season.longPeriod = s.predictor.season.longFinder.period = -168;
     }},
    {"a level past the largest", Needs::any, [](Series& s) { longOf(s).level = 1e30; }},
    {"a NaN level", Needs::any, [](Series& s) { longOf(s).level = std::nan(""); }},
    {"an infinite block sum", Needs::any, [](Series& s) { longOf(s).rings[1].sum = HUGE_VAL; }},
    {"a block mean past a float", Needs::any,
     [](Series& s) { longOf(s).rings[4].lastMean = 1e39; }},
    {"a mean step at a float's largest", Needs::any,
     [](Series& s) { longOf(s).rings[2].meanStep = 3e38f; }},
    {"a negative block scale", Needs::any, [](Series& s) { longOf(s).rings[0].scale = -1; }},
    {"a NaN rough period", Needs::any, [](Series& s) { longOf(s).rings[1].rough = std::nanf(""); }},
    {"a rough period shorter than a long one", Needs::any,
     [](Series& s) { longOf(s).rings[3].rough = 10; }},
    {"a rough period past its ring", Needs::any,
     [](Series& s) { longOf(s).rings[0].rough = 1000; }},
    {"blocks where they are held", Needs::any,
     [](Series& s) { longOf(s).rings[2].blocks = 1u << 31; }},
    {"exact lags past the ring", Needs::any,
     [](Series& s) { longOf(s).firstExact = kBlocksKept + 1; }},
    {"exact lags next to overflow", Needs::any, [](Series& s) { longOf(s).firstExact = INT_MIN; }},
    {"an exact size past the sizes", Needs::any,
     [](Series& s) { longOf(s).exactSize = kBlockSizes; }},
    {"a refused period next to overflow", Needs::any,
     [](Series& s) { longOf(s).refused = INT_MIN; }},
    {"a refused half past the longest", Needs::any,
     [](Series& s) { longOf(s).refusedHalf = INT_MAX; }},
    {"a proposed period below 0", Needs::any, [](Series& s) { longOf(s).proposed = -5; }},
    {"a short period of 1", Needs::any, [](Series& s) { longOf(s).shortPeriod = 1; }},
    {"a short period past the longest", Needs::any,
     [](Series& s) { longOf(s).shortPeriod = kLongestPeriod + 1; }},
    // The period found.
    {"differences pending not those since the block", Needs::found,
     [](Series& s) { finderOf(s).pending = (finderOf(s).pending + 1) % kPeriodEvery; }},
    {"differences pending past the history", Needs::found,
     [](Series& s) { finderOf(s).pending = kPeriodEvery + 40; }},
    {"differences pending below 0", Needs::found, [](Series& s) { finderOf(s).pending = -1; }},
    {"the newest number past the ring", Needs::found,
     [](Series& s) { finderOf(s).numberAt = kLags; }},
    {"the newest number below the ring", Needs::found,
     [](Series& s) { finderOf(s).numberAt = -1; }},
    {"a rough period of 1", Needs::found,
     [](Series& s) {
       // period is written with rough in these entries, so that the outcome does not hang on what
       // the series had found so far.
       finderOf(s).rough = 1;
       finderOf(s).period = 2;
     }},
    {"a rough period past the longest", Needs::found,
     [](Series& s) {
       finderOf(s).rough = kLongestPeriod + 1;
       finderOf(s).period = 12;
     }},
    {"a period past the longest", Needs::found,
     [](Series& s) {
       // A rough period of 12 goes with the bad one, since a period without a rough one is refused
       // for that reason, as the entry below shows, and the range would go untested.
       finderOf(s).rough = 12;
       finderOf(s).period = kLongestPeriod + 1;
     }},
    {"a period next to overflow", Needs::found,
     [](Series& s) {
       finderOf(s).rough = 12;
       finderOf(s).period = INT_MIN;
     }},
    {"a period without a rough one", Needs::found,
     [](Series& s) {
       finderOf(s).rough = 0;
       finderOf(s).period = 12;
     }},
    {"lags compared past the longest", Needs::found,
     [](Series& s) { finderOf(s).firstNear = kLongestPeriod - 1; }},
    {"lags compared next to overflow", Needs::found,
     [](Series& s) { finderOf(s).firstNear = INT_MAX; }},
    {"lags compared below 0", Needs::found, [](Series& s) { finderOf(s).firstNear = -1; }},
    {"a seasonal period of 1", Needs::found, [](Series& s) { withPeriod(holtOf(s)).period = 1; }},
    {"a seasonal period past the longest", Needs::found,
     [](Series& s) { withPeriod(holtOf(s)).period = kLongestPeriod + 1; }},
    {"a seasonal period past the differences seen", Needs::found,
     [](Series& s) {
       // withPeriod first raises seen to at least 12, and 11 then puts it just below the period.
       // periodSince and cycles are cleared because neither may exceed seen: in a used series they
       // could, once seen is lowered, and would be what is refused.
       SeasonalHolt& h = holtOf(s);
       withPeriod(h).seen = 11;
       h.periodSince = 0;
       h.cycles = 0;
     }},
    {"a phase at the period", Needs::found, [](Series& s) { withPeriod(holtOf(s)).phase = 12; }},
    {"a phase below 0", Needs::found, [](Series& s) { withPeriod(holtOf(s)).phase = -1; }},
    {"a place in the cycle at the period", Needs::found,
     [](Series& s) { withPeriod(holtOf(s)).intoCycle = 12; }},
    {"a phase past the ring without a period", Needs::found,
     [](Series& s) {
       // Without a period there is no cycle to hold the phase to, so the bound left to test is the
       // length of the ring.
       holtOf(s).period = 0;
       holtOf(s).phase = kLongestPeriod;
     }},
    {"a place in the cycle next to overflow without a period", Needs::found,
     [](Series& s) {
       holtOf(s).period = 0;
       holtOf(s).intoCycle = INT_MAX;
     }},
    {"a period set after the differences seen", Needs::found,
     [](Series& s) { holtOf(s).periodSince = holtOf(s).seen + 1; }},
    {"more cycles than differences seen", Needs::found,
     [](Series& s) { holtOf(s).cycles = holtOf(s).seen + 1; }},
    {"a seasonal Holt of another rate", Needs::found,
     [](Series& s) { holtOf(s).seasonRate = 0.5; }},
    // The seasons known.
    {"a harmonic more", Needs::known, [](Series& s) { knownOf(s).harmonics += 1; }},
    {"harmonics past the most", Needs::known,
     [](Series& s) { knownOf(s).harmonics = kMostHarmonics + 1; }},
    {"a harmonic's period past the periods", Needs::known,
     [](Series& s) { knownOf(s).periodOf[0] = kMostPeriods; }},
    {"a harmonic's period below 0", Needs::known, [](Series& s) { knownOf(s).periodOf[1] = -1; }},
    {"periods past the most", Needs::known,
     [](Series& s) { knownOf(s).periods = kMostPeriods + 1; }},
    {"another period", Needs::known, [](Series& s) { knownOf(s).period[0] += 1; }},
    {"another turn", Needs::known, [](Series& s) { knownOf(s).cosStep[0] += 1e-9; }},
    {"a NaN turn", Needs::known, [](Series& s) { knownOf(s).sinStep[1] = std::nan(""); }},
    {"another harmonic number", Needs::known, [](Series& s) { knownOf(s).harmonicNumber[1] = 7; }},
    {"a place in the cycle at the period", Needs::known,
     [](Series& s) { knownOf(s).intoCycle[0] = knownOf(s).period[0]; }},
    {"a place in the cycle below 0", Needs::known, [](Series& s) { knownOf(s).intoCycle[0] = -1; }},
    {"a NaN place in the cycle", Needs::known,
     [](Series& s) { knownOf(s).intoCycle[0] = std::nan(""); }},
    {"seasons known of another slow rate", Needs::known,
     [](Series& s) { knownOf(s).slowRate = 0.25; }},
    {"seasons known with another period's harmonics", Needs::known,
     [](Series& s) {
       knownOf(s).firstHarmonic[1] = static_cast<std::int8_t>(knownOf(s).firstHarmonic[1] + 1);
     }},
    {"seasons known with cycles summed below none", Needs::known,
     [](Series& s) { knownOf(s).cyclesSummed[0] = kNotSumming - 1; }},
    {"seasons known with more cycles summed than learnt", Needs::known,
     [](Series& s) {
       // Taken from the cycles the series has learnt, so it is one too many in a fresh series and
       // a used one alike.
       knownOf(s).cyclesSummed[0] = static_cast<std::int32_t>(knownOf(s).cycles[0] + 1);
     }},
};

// Each field a file may damage, made out of its range in a fresh series and
// in one that has taken numbers (a period found, seasons learnt): not
// sound. And every such series is sound before the damage.
TEST(Series, ADamagedSeriesIsNotSound) {
  // The streams are chosen for the states they leave: a period of 12 taken as a season, one of 40
  // kept in found, a week found as a long period. The remaining cases fix the center or give the
  // seasons, so each state of the union comes up both fresh and used.
  const struct {
    Settings options;
    Stream stream;
    int count;
  } cases[] = {
      {optionsOf(0.9, "auto", nullptr), seasonal, 600},
      {optionsOf(0.9, "auto", nullptr), seasonal40, 600},
      {optionsOf(0.9, "auto", nullptr), weekly, kWeeks},
      {optionsOf(0.9, "holt", nullptr), seasonal, 600},
      {optionsOf(0.95, "seasonal", "24,168:3"), seasonal, 600},
      {optionsOf(0.9, "auto", "12:2"), seasonal, 600},
  };
  for (const auto& c : cases) {
    const Settings& options = c.options;
    const Series fresh = freshOf(options);
    Series used = fresh;
    std::mt19937_64 random(1);
    for (int t = 0; t < c.count; ++t) takeNumber(used, c.stream(random, t));
    // Makes sure the used series has what the damages are meant for. If nothing had been found,
    // the test could still pass while checking little more than the fresh series does.
    if (!options.seasons.count && !options.center) {
      if (c.count == kWeeks) {
        ASSERT_EQ(used.predictor.season.longPeriod, 168) << "a long period found";
      } else if (used.predictor.season.shortTaken) {
        ASSERT_EQ(used.predictor.season.known.period[0], 12) << "a short period taken";
      } else {
        ASSERT_EQ(used.predictor.season.found.holt.period, 40) << "a period found";
      }
    }
    for (const bool isUsed : {false, true}) {
      const Series& before = isUsed ? used : fresh;
      ASSERT_TRUE(isSound(before, fresh.predictor));
      // Read from the series and not from the options: under "auto" the fresh series has its
      // seasons still to find, while the used one may have taken them, and the two then need
      // different damages.
      const bool known = before.predictor.season.seasonsKnown;
      for (const Damage& damage : kDamages) {
        if ((damage.needs == Needs::found && known) || (damage.needs == Needs::known && !known)) {
          continue;
        }
        // A new copy for each damage, so that damages do not add up and a missed one is not hidden
        // by the one before it.
        Series damaged = before;
        damage.apply(damaged);
        // An expectation, not an assertion, so that one run lists every damage that goes
        // unnoticed.
        EXPECT_FALSE(isSound(damaged, fresh.predictor))
            << damage.what << ", " << (isUsed ? "used" : "fresh") << ", "
            << (options.center ? centerName(*options.center) : "auto") << " "
            << options.seasons.count << " seasons, " << c.count << " numbers";
      }
    }
  }
}

// A series of one run's options is not sound under another's: the check
// holds the loaded state to the options it is loaded under.
TEST(Series, ASeriesOfOtherOptionsIsNotSound) {
  // Neighbours on purpose: they differ in the coverage, the center or the seasons, and 24, 24:3
  // and 24.5 differ only slightly. Two sets that made the same predictor would fail the test, as
  // each would be sound under the other.
  const Settings optionSets[] = {
      optionsOf(0.9, "auto", nullptr),  optionsOf(0.95, "auto", nullptr),
      optionsOf(0.9, "last", nullptr),  optionsOf(0.9, "seasonal", nullptr),
      optionsOf(0.9, "auto", "24"),     optionsOf(0.9, "auto", "24:3"),
      optionsOf(0.9, "auto", "24,168"), optionsOf(0.9, "auto", "24.5"),
  };
  for (const Settings& options : optionSets) {
    Series series = freshOf(options);
    std::mt19937_64 random(3);
    for (int t = 0; t < 100; ++t) takeNumber(series, seasonal(random, t));
    for (const Settings& other : optionSets) {
      // Compares addresses: both loops run by reference over the same array, so the two are equal
      // just when a set meets itself. Of the 64 pairs, 8 must be sound. Copying the set in either
      // loop would break this.
      EXPECT_EQ(isSound(series, freshOf(other).predictor), &other == &options);
    }
  }
}

// A state file of keys of keyLength bytes, in whole megabytes (10^6
// bytes): the header, then for each key its length (4 bytes), its bytes
// and its series.
std::size_t stateFileMegabytes(std::size_t keys, std::size_t keyLength) {
  const std::size_t bytes =
      kStateHeaderSize + keys * (sizeof(std::uint32_t) + keyLength + sizeof(Series));
  // Adding half a megabyte before the division rounds to the nearest: 1499999 bytes give 1, and
  // 1500000 give 2.
  return (bytes + 500000) / 1000000;
}

// The pages that tell the user how large a state is say what it is: the
// size moves with every part added to the predictor, and pages went on
// naming an older one. Each entry is a page (from the source tree), the
// words just before the figure, the size they name and its unit.
TEST(Series, ThePagesTellTheSizeOfAState) {
  // words must run right up to the first digit, its blank or bracket included, and unit starts
  // with the blank that follows the figure. Both are matched as they stand.
  struct Telling {
    const char* page;
    const char* words;
    std::size_t size;
    const char* unit;
  };
  const std::size_t millionKeys = stateFileMegabytes(1000000, 16);
  // Some pages tell the size of the predictor alone and others that of a whole series, which also
  // holds the last band and its flag; the entry has to name the type its page means.
  const Telling tellings[] = {
      {"README.md", "a state of fixed size (", sizeof(AdaptiveBand), " bytes"},
      {"doc/adaptband.md", "the state is ", sizeof(AdaptiveBand), " bytes"},
      {"doc/evaluation-models.md", "whole state is ", sizeof(AdaptiveBand), " bytes"},
      {"doc/monitoring.md", "A key's state is ", sizeof(Series), " bytes"},
      {"doc/monitoring.md", "A state file of 10^6 keys of 16 bytes is ", millionKeys, " MB"},
      {"man/adaptband.1.in", "A key's state takes ", sizeof(Series), " bytes"},
      {"man/adaptband.1.in", "A state of 10^6 keys of 16 bytes is ", millionKeys, " MB"},
  };
  for (const Telling& t : tellings) {
    // The pages are read from the source tree while the test runs, so the tree must still be where
    // the build found it.
    std::ifstream in(std::string(NUMBERSTREAM_SOURCE_DIR) + "/" + t.page);
    ASSERT_TRUE(in) << t.page;
    std::stringstream text;
    text << in.rdbuf();
    // Lines may break anywhere in prose: blanks and line feeds are one.
    std::string page;
    // A run of blanks and line feeds becomes one blank, so "the state\n  is " is found as "the
    // state is ". The check for an empty page comes before back(), which must not be called on an
    // empty string.
    for (const char c : text.str()) {
      const char blank = c == '\n' ? ' ' : c;
      if (!(blank == ' ' && !page.empty() && page.back() == ' ')) page += blank;
    }
    const std::size_t at = page.find(t.words);
    ASSERT_NE(at, std::string::npos) << t.page << " no longer says \"" << t.words << "\"";
    const std::size_t from = at + std::strlen(t.words);
    // The figure is the run of digits straight after the words. A page must write it without
    // separators: "4,096" would be read as "4" and fail. With no digit there, said is empty and
    // fails as well.
    const std::size_t digits = page.find_first_not_of("0123456789", from);
    ASSERT_NE(digits, std::string::npos) << t.page << " ends in the figure";
    const std::string said = page.substr(from, digits - from);
    // Compared as text, so the page must give the exact number of bytes, or of whole megabytes,
    // and not a rounded one.
    EXPECT_EQ(said, std::to_string(t.size)) << t.page << ": \"" << t.words << said << "\"";
    EXPECT_EQ(page.compare(digits, std::strlen(t.unit), t.unit), 0)
        << t.page << ": the figure is not in" << t.unit;
  }
}

}  // namespace
}  // namespace adaptband
