#include "adaptband/monitor/series_bytes.h"

#include <cstddef>
#include <cstring>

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
    ADAPTBAND_FIELD(AdaptiveBand, seasonsKnown),
    ADAPTBAND_FIELD(AdaptiveBand, season),
    ADAPTBAND_FIELD(AdaptiveBand, findsLong),
    ADAPTBAND_FIELD(AdaptiveBand, shortTaken),
    ADAPTBAND_FIELD(AdaptiveBand, longPeriod),
    ADAPTBAND_FIELD(AdaptiveBand, longFinder),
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
constexpr std::size_t kLevelAt = offsetof(AdaptiveBand, smooth);
constexpr std::size_t kHoltAt = offsetof(AdaptiveBand, holt);
constexpr std::size_t kArAt = offsetof(AdaptiveBand, ar);
constexpr std::size_t kBandSetAt = offsetof(AdaptiveBand, bands);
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
static_assert(tiles(kScaleFields, sizeof(RunningScale), alignof(RunningScale)) &&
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

void zeroPadding(unsigned char* series) {
  zeroGaps(series, kSeriesFields, sizeof(Series));
  unsigned char* band = series + offsetof(Series, predictor);
  zeroGaps(band, kBandFields, sizeof(AdaptiveBand));
  for (const std::size_t at : kScaleAt) zeroGaps(band + at, kScaleFields, sizeof(RunningScale));
  zeroGaps(band + kLevelAt, kLevelFields, sizeof(Level));
  zeroGaps(band + kHoltAt, kHoltFields, sizeof(Holt));
  zeroGaps(band + kArAt, kArFields, sizeof(Autoregression));
  zeroGaps(band + kBandSetAt, kBandSetFields, sizeof(BandSet));
}

}  // namespace

void clearPadding(Series& series) {
  zeroPadding(reinterpret_cast<unsigned char*>(&series));
  conformal::clearPadding(series.predictor.calibrator);
}

void copyWithoutPadding(const Series& series, unsigned char* out) {
  Series copy;
  std::memcpy(static_cast<void*>(&copy), &series, sizeof series);
  clearPadding(copy);
  std::memcpy(out, &copy, sizeof copy);
}

}  // namespace adaptband
