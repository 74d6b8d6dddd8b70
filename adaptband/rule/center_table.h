// The table of adaptband's centers: one row a center, with its name (as
// --center takes it), the bands built around it when the centers are mixed
// and how its jumps are told. Everything that counts or names the centers
// and their bands (kCenters, kBands and so the sizes of BandSet and
// Mixture, kBandKinds, kJumpBands, the names --center takes) is derived
// from it, and what the rule does with each center follows from its row
// (forecastOf, updateCenters and isSound in adaptive_band.cc go through
// the rows): a new center is one row here, its own file in
// adaptband/centers/ and its test, and its state's field in AdaptiveBand
// with the line of StateOf that names it (adaptive_band.h).
//
// Mixed (auto): the last value with a steady band and a quick one (for
// streams whose volatility changes), the seasonal center with one of medium
// speed, and the autoregression with a steady one and two relative ones
// (steady and medium), whose widths follow the size of the numbers (see
// relativeUnit in adaptive_band.cc): a rate or a count whose errors grow
// with its level, as a multiplicative error model has it (where the errors
// do not grow so, the mixture leaves them out). Holt and the smoothed level
// have no band and take part only when chosen alone: the seasonal center is
// Holt's level and trend with a season added, and without a season found it
// forecasts as Holt does; these few bands do nearly as well as ten, at a
// fraction of the cost (`make evaluate`). With one center fixed, the first
// two bands (one steady, one quick) are built around it and the others
// weigh nothing.
#ifndef ADAPTBAND_RULE_CENTER_TABLE_H_
#define ADAPTBAND_RULE_CENTER_TABLE_H_

#include <optional>
#include <string>
#include <string_view>

namespace adaptband {

enum class Center { last, smooth, holt, seasonal, ar };
enum class Speed { steady, medium, quick };

// One band around a center: the speed of its scale, and whether it is
// counted in units of the numbers' size rather than of 1.
struct BandOf {
  Speed speed = Speed::steady;
  bool relative = false;
};

// How a center's jumps are told when the centers are mixed (fixed, every
// center's are told by the quick band of the two around it).
enum class JumpsBy {
  none,      // never mixed: no band of its own
  ownBand,   // by the scale of one of its bands (its quick one, if any)
  ownScale,  // by a scale of its errors kept for that alone
};

// What a center forecasts from and learns: the season's step alone (the
// last number: nothing to learn), the season itself (the SeasonModel's
// forecast; the season is learnt whichever center is used), or a state of
// its own, its field in AdaptiveBand named by StateOf (adaptive_band.h),
// which forecasts and learns the numbers less their season through the
// calls every center in adaptband/centers/ has (center_number.h).
enum class Kept { step, season, own };

constexpr int kMostBandsOfCenter = 3;

struct CenterRow {
  Center center;
  const char* name;
  int bandCount;  // bands around it when mixed; 0: it is used only when fixed
  BandOf bands[kMostBandsOfCenter];
  JumpsBy jumps;
  int jumpBand;  // with JumpsBy::ownBand, which of its bands tells them
  Kept kept;
};

// The autoregression, mixed, has no quick band: its jumps are told by a
// scale of its errors of the quick bands' speed (AdaptiveBand::arJumpScale).
// Told by its steady band's, whose scale follows a noisier stretch over
// hundreds of numbers, the errors of a stormier day or a weekend were taken
// for jumps and its levels restarted for nothing (`tools/seed-eval` over
// hourly readings and a shift followed by a storm).
constexpr CenterRow kCenterTable[] = {
    {Center::last, "last", 2, {{Speed::steady}, {Speed::quick}}, JumpsBy::ownBand, 1, Kept::step},
    {Center::smooth, "smooth", 0, {}, JumpsBy::none, 0, Kept::own},
    {Center::holt, "holt", 0, {}, JumpsBy::none, 0, Kept::own},
    {Center::seasonal, "seasonal", 1, {{Speed::medium}}, JumpsBy::ownBand, 0, Kept::season},
    {Center::ar,
     "ar",
     3,
     {{Speed::steady}, {Speed::steady, true}, {Speed::medium, true}},
     JumpsBy::ownScale,
     0,
     Kept::own},
};

constexpr int kCenters = static_cast<int>(sizeof kCenterTable / sizeof kCenterTable[0]);

constexpr int index(Center center) { return static_cast<int>(center); }
constexpr const CenterRow& rowOf(Center center) { return kCenterTable[index(center)]; }

// The place of a center's first band among all the bands, and the count.
constexpr int firstBandOf(Center center) {
  int first = 0;
  for (int i = 0; i < index(center); ++i) first += kCenterTable[i].bandCount;
  return first;
}
constexpr int kBands =
    firstBandOf(kCenterTable[kCenters - 1].center) + kCenterTable[kCenters - 1].bandCount;

// Whether a center has bands of its own: it is updated and forecasts when
// the centers are mixed.
constexpr bool isMixed(Center center) { return rowOf(center).bandCount > 0; }

// Every band, the centers' in the order of the table.
struct BandKind {
  Center center = Center::last;
  Speed speed = Speed::steady;
  bool relative = false;  // in units of the numbers' size, not of 1
};
struct BandKinds {
  BandKind of[kBands];
  constexpr BandKinds() : of() {
    int at = 0;
    for (const CenterRow& row : kCenterTable) {
      for (int j = 0; j < row.bandCount; ++j) {
        of[at++] = {row.center, row.bands[j].speed, row.bands[j].relative};
      }
    }
  }
  constexpr const BandKind& operator[](int i) const { return of[i]; }
};
constexpr BandKinds kBandKinds;

// The band whose scale tells each center's jumps when mixed (JumpsBy::ownBand);
// 0 for the others, whose entries are not used.
struct JumpBands {
  int of[kCenters];
  constexpr JumpBands() : of() {
    for (const CenterRow& row : kCenterTable) {
      of[index(row.center)] =
          row.jumps == JumpsBy::ownBand ? firstBandOf(row.center) + row.jumpBand : 0;
    }
  }
  constexpr int operator[](int i) const { return of[i]; }
};
constexpr JumpBands kJumpBands;
// With one center fixed, its jumps are told by the second of the two bands
// around it, the quick one.
constexpr int kFixedJumpBand = 1;

constexpr bool rowsInOrder() {
  for (int i = 0; i < kCenters; ++i) {
    if (index(kCenterTable[i].center) != i) return false;
  }
  return true;
}
constexpr bool rowsWellFormed() {
  for (const CenterRow& row : kCenterTable) {
    if (row.bandCount < 0 || row.bandCount > kMostBandsOfCenter) return false;
    if ((row.bandCount == 0) != (row.jumps == JumpsBy::none)) return false;
    if (row.jumps == JumpsBy::ownBand && !(row.jumpBand >= 0 && row.jumpBand < row.bandCount)) {
      return false;
    }
  }
  return true;
}
static_assert(rowsInOrder(), "each center's row at the place of its number");
static_assert(rowsWellFormed(), "a center with bands tells its jumps, one without does not");
static_assert(kBands % 2 == 0, "the bands go in pairs");
static_assert(kBandKinds[0].speed == Speed::steady && kBandKinds[1].speed == Speed::quick &&
                  !kBandKinds[0].relative && !kBandKinds[1].relative,
              "a fixed center takes the first two bands, one steady and one quick");
static_assert(kBandKinds[kFixedJumpBand].speed == Speed::quick,
              "a fixed center's jumps are told by its quick band");

// A center by its name; "auto" (mix them all) gives nothing, as does an
// unknown name.
std::optional<Center> centerByName(std::string_view name);
const char* centerName(Center center);

// The names for the help and for a refusal: every center's ("last, smooth,
// holt, seasonal or ar"), and those mixed under auto ("last, seasonal and
// ar").
std::string centerNames();
std::string mixedCenterNames();

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_CENTER_TABLE_H_
