#include "adaptband/monitor/series_bytes.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

namespace adaptband {
namespace {

// A field within its type: where it starts, its size and its alignment.
struct Field {
  std::size_t at;
  std::size_t size;
  std::size_t alignment;
};

// offsetof on types that are not of standard layout (AdaptiveBand holds an
// optional and a union with a constructor): supported by g++ and clang++
// for plain members, which these are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ADAPTBAND_FIELD(Type, member) \
  Field { offsetof(Type, member), sizeof(Type::member), alignof(decltype(Type::member)) }

constexpr Field kSeriesFields[] = {
    ADAPTBAND_FIELD(Series, predictor),
    ADAPTBAND_FIELD(Series, answered),
    ADAPTBAND_FIELD(Series, answeredOnce),
};

constexpr Field kBandFields[] = {
    ADAPTBAND_FIELD(AdaptiveBand, alpha),
    ADAPTBAND_FIELD(AdaptiveBand, penalty),
    ADAPTBAND_FIELD(AdaptiveBand, fixed),
    ADAPTBAND_FIELD(AdaptiveBand, calibrator),
    ADAPTBAND_FIELD(AdaptiveBand, started),
    ADAPTBAND_FIELD(AdaptiveBand, last),
    ADAPTBAND_FIELD(AdaptiveBand, raw),
    ADAPTBAND_FIELD(AdaptiveBand, calibrating),
    ADAPTBAND_FIELD(AdaptiveBand, differenceScale),
    ADAPTBAND_FIELD(AdaptiveBand, season),
    ADAPTBAND_FIELD(AdaptiveBand, smooth),
    ADAPTBAND_FIELD(AdaptiveBand, holt),
    ADAPTBAND_FIELD(AdaptiveBand, ar),
    ADAPTBAND_FIELD(AdaptiveBand, arJumpScale),
    ADAPTBAND_FIELD(AdaptiveBand, seasonStep),
    ADAPTBAND_FIELD(AdaptiveBand, longSeason),
    ADAPTBAND_FIELD(AdaptiveBand, centers),
    ADAPTBAND_FIELD(AdaptiveBand, bands),
    ADAPTBAND_FIELD(AdaptiveBand, mixture),
    ADAPTBAND_FIELD(AdaptiveBand, weights),
    ADAPTBAND_FIELD(AdaptiveBand, sinceWeights),
    ADAPTBAND_FIELD(AdaptiveBand, size),
    ADAPTBAND_FIELD(AdaptiveBand, seen),
    ADAPTBAND_FIELD(AdaptiveBand, units),
};

// The season's union counts as one field, as wide as its wider state.
constexpr Field kSeasonFields[] = {
    ADAPTBAND_FIELD(SeasonModel, seasonsKnown),
    Field{
        offsetof(SeasonModel, found),
        sizeof(FoundSeason) > sizeof(FourierHolt) ? sizeof(FoundSeason) : sizeof(FourierHolt),
        alignof(FoundSeason) > alignof(FourierHolt) ? alignof(FoundSeason) : alignof(FourierHolt)},
    ADAPTBAND_FIELD(SeasonModel, findsLong),
    ADAPTBAND_FIELD(SeasonModel, shortTaken),
    ADAPTBAND_FIELD(SeasonModel, longPeriod),
    ADAPTBAND_FIELD(SeasonModel, longFinder),
};

constexpr Field kScaleFields[] = {
    ADAPTBAND_FIELD(RunningScale, mean),
    ADAPTBAND_FIELD(RunningScale, started),
    ADAPTBAND_FIELD(RunningScale, warm),
    ADAPTBAND_FIELD(RunningScale, count),
};

constexpr Field kLevelFields[] = {
    ADAPTBAND_FIELD(Level, minRate),
    ADAPTBAND_FIELD(Level, relative),
    ADAPTBAND_FIELD(Level, since),
};

constexpr Field kHoltFields[] = {
    ADAPTBAND_FIELD(Holt, levelRate),
    ADAPTBAND_FIELD(Holt, trendRate),
    ADAPTBAND_FIELD(Holt, relative),
    ADAPTBAND_FIELD(Holt, trend),
};

constexpr Field kArFields[] = {
    ADAPTBAND_FIELD(Autoregression, coefficients), ADAPTBAND_FIELD(Autoregression, gram),
    ADAPTBAND_FIELD(Autoregression, cross),        ADAPTBAND_FIELD(Autoregression, last),
    ADAPTBAND_FIELD(Autoregression, fromLevel),    ADAPTBAND_FIELD(Autoregression, fromQuick),
    ADAPTBAND_FIELD(Autoregression, fromSlowest),  ADAPTBAND_FIELD(Autoregression, sinceSolve),
};

constexpr Field kBandSetFields[] = {
    ADAPTBAND_FIELD(BandSet, weight),        ADAPTBAND_FIELD(BandSet, cap),
    ADAPTBAND_FIELD(BandSet, scale),         ADAPTBAND_FIELD(BandSet, unit),
    ADAPTBAND_FIELD(BandSet, lowerQuantile), ADAPTBAND_FIELD(BandSet, upperQuantile),
    ADAPTBAND_FIELD(BandSet, center),        ADAPTBAND_FIELD(BandSet, lower),
    ADAPTBAND_FIELD(BandSet, upper),         ADAPTBAND_FIELD(BandSet, started),
    ADAPTBAND_FIELD(BandSet, count),         ADAPTBAND_FIELD(BandSet, warm),
};

constexpr std::size_t kScaleAt[] = {offsetof(AdaptiveBand, differenceScale),
                                    offsetof(AdaptiveBand, arJumpScale)};
constexpr std::size_t kSeasonAt = offsetof(AdaptiveBand, season);
constexpr std::size_t kLevelAt = offsetof(AdaptiveBand, smooth);
constexpr std::size_t kHoltAt = offsetof(AdaptiveBand, holt);
constexpr std::size_t kArAt = offsetof(AdaptiveBand, ar);
constexpr std::size_t kBandSetAt = offsetof(AdaptiveBand, bands);
constexpr std::size_t kSeasonKnownAt = offsetof(SeasonModel, seasonsKnown);
constexpr std::size_t kSeasonStateAt = offsetof(SeasonModel, found);
constexpr std::size_t kLongFinderAt = offsetof(SeasonModel, longFinder);
constexpr std::size_t kMixtureAt = offsetof(AdaptiveBand, mixture);
#pragma GCC diagnostic pop

// Whether fields, in order, tile a type of size bytes and alignment
// alignment: each after the one before, with less room between than its
// own alignment asks (room for a field left out would be as wide), and
// less after the last than the type's alignment.
template <std::size_t N>
constexpr bool tiles(const Field (&fields)[N], std::size_t size, std::size_t alignment) {
  std::size_t end = 0;
  for (const Field& field : fields) {
    if (field.at < end || field.at - end >= field.alignment) return false;
    end = field.at + field.size;
  }
  return end <= size && size - end < alignment;
}

static_assert(kSeriesFields[0].at == 0 && tiles(kSeriesFields, sizeof(Series), alignof(Series)),
              "every field of Series in kSeriesFields, in order");
static_assert(tiles(kBandFields, sizeof(AdaptiveBand), alignof(AdaptiveBand)),
              "every field of AdaptiveBand in kBandFields, in order");
static_assert(tiles(kSeasonFields, sizeof(SeasonModel), alignof(SeasonModel)) &&
                  tiles(kScaleFields, sizeof(RunningScale), alignof(RunningScale)) &&
                  tiles(kLevelFields, sizeof(Level), alignof(Level)) &&
                  tiles(kHoltFields, sizeof(Holt), alignof(Holt)) &&
                  tiles(kArFields, sizeof(Autoregression), alignof(Autoregression)) &&
                  tiles(kBandSetFields, sizeof(BandSet), alignof(BandSet)),
              "every field of the parts in their lists, in order");

// Zeros the bytes of a type at base that none of its fields covers.
template <std::size_t N>
void zeroGaps(unsigned char* base, const Field (&fields)[N], std::size_t size) {
  std::size_t end = 0;
  for (const Field& field : fields) {
    std::memset(base + end, 0, field.at - end);
    end = field.at + field.size;
  }
  std::memset(base + end, 0, size - end);
}

// The bytes of T that its default construction leaves unwritten: made
// twice, over zeros and over ones, the bytes that differ. Every field of
// the types it is asked of has an initializer, so these are its padding,
// however deep (the parts of the seasons and of the mixture, which have
// no lists of their own).
template <typename T>
struct Unwritten {
  std::array<bool, sizeof(T)> byte{};
  Unwritten() {
    alignas(T) unsigned char zeros[sizeof(T)];
    alignas(T) unsigned char ones[sizeof(T)];
    std::memset(zeros, 0x00, sizeof zeros);
    std::memset(ones, 0xff, sizeof ones);
    static_assert(std::is_trivially_destructible_v<T>, "made in place and left");
    ::new (static_cast<void*>(zeros)) T;
    ::new (static_cast<void*>(ones)) T;
    for (std::size_t i = 0; i < sizeof(T); ++i) byte[i] = zeros[i] != ones[i];
  }
};

template <typename T>
void zeroUnwritten(unsigned char* at) {
  static const Unwritten<T> unwritten;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    if (unwritten.byte[i]) at[i] = 0;
  }
}

// The season's parts: the state of its union in use (the bytes of the
// union past it zeros), and the long period's finder.
void zeroSeasonPadding(unsigned char* season) {
  bool known = false;
  std::memcpy(&known, season + kSeasonKnownAt, sizeof known);
  unsigned char* state = season + kSeasonStateAt;
  if (known) {
    zeroUnwritten<FourierHolt>(state);
  } else {
    zeroUnwritten<FoundSeason>(state);
    if (sizeof(FourierHolt) > sizeof(FoundSeason)) {
      std::memset(state + sizeof(FoundSeason), 0, sizeof(FourierHolt) - sizeof(FoundSeason));
    }
  }
  zeroUnwritten<LongPeriodFinder>(season + kLongFinderAt);
}

void zeroPadding(unsigned char* series) {
  zeroGaps(series, kSeriesFields, sizeof(Series));
  unsigned char* band = series + offsetof(Series, predictor);
  zeroGaps(band, kBandFields, sizeof(AdaptiveBand));
  for (const std::size_t at : kScaleAt) zeroGaps(band + at, kScaleFields, sizeof(RunningScale));
  zeroGaps(band + kSeasonAt, kSeasonFields, sizeof(SeasonModel));
  zeroGaps(band + kLevelAt, kLevelFields, sizeof(Level));
  zeroGaps(band + kHoltAt, kHoltFields, sizeof(Holt));
  zeroGaps(band + kArAt, kArFields, sizeof(Autoregression));
  zeroGaps(band + kBandSetAt, kBandSetFields, sizeof(BandSet));
  zeroSeasonPadding(band + kSeasonAt);
  zeroUnwritten<Mixture>(band + kMixtureAt);
}

}  // namespace

void clearPadding(Series& series) {
  zeroPadding(reinterpret_cast<unsigned char*>(&series));
  // An empty optional's value is never written, so it holds what the
  // memory held (it varies with the build): saved as zeros, like padding.
  std::optional<Center>& fixed = series.predictor.fixed;
  if (!fixed) {
    std::memset(static_cast<void*>(&fixed), 0, sizeof fixed);
    if (fixed) fixed.reset();  // no library's empty optional is all ones; kept empty whatever
  }
  conformal::clearPadding(series.predictor.calibrator);
}

void copyWithoutPadding(const Series& series, unsigned char* out) {
  Series copy;
  std::memcpy(static_cast<void*>(&copy), &series, sizeof series);
  clearPadding(copy);
  std::memcpy(out, &copy, sizeof copy);
}

}  // namespace adaptband
