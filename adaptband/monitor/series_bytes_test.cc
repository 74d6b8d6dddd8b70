#include "adaptband/monitor/series_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace adaptband {
namespace {

Series seriesOf(const Settings& options, int count, std::mt19937_64& random) {
  Series series;
  series.predictor = *makeAdaptiveBand(options);
  for (int t = 0; t < count; ++t) {
    takeNumber(series, 1000 + (t % 24) * 40 + static_cast<stream::Number>(random() % 50));
  }
  return series;
}

// The bytes clearPadding sets to zeros: those it zeros in a series of ones
// in the season's stage of like (the padding of the season's union is that
// of the state in use).
std::vector<bool> paddingMask(const Series& like) {
  Series ones;
  std::memset(static_cast<void*>(&ones), 0xff, sizeof ones);
  // The flags clearPadding reads, as like's (a bool of all ones is none).
  ones.predictor.season.seasonsKnown = like.predictor.season.seasonsKnown;
  std::memcpy(static_cast<void*>(&ones.predictor.fixed), &like.predictor.fixed,
              sizeof like.predictor.fixed);
  Series before = ones;
  clearPadding(ones);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&ones);
  const auto* was = reinterpret_cast<const unsigned char*>(&before);
  std::vector<bool> mask(sizeof ones);
  for (std::size_t i = 0; i < sizeof ones; ++i) mask[i] = bytes[i] != was[i];
  return mask;
}

// What is cleared is padding: a series cleared goes on as the one it was,
// under options of every kind, and the same fields with other bytes in the
// padding save the same bytes.
TEST(SeriesBytes, ClearsThePaddingAndNothingElse) {
  const std::vector<bool> mask = paddingMask(Series{});
  std::size_t cleared = 0;
  for (const bool padding : mask) cleared += padding;
  EXPECT_GT(cleared, 20u) << "a bool before a double leaves 7 bytes, and there are several";
  Settings seasonal;
  seasonal.seasons = *readSeasons("24").value;
  Settings holt;
  holt.center = Center::holt;
  std::mt19937_64 random(3);
  for (const Settings& options : {Settings{}, seasonal, holt}) {
    Series kept = seriesOf(options, 900, random);
    Series cleared_ = kept;
    clearPadding(cleared_);
    for (int t = 0; t < 3000; ++t) {
      const auto y = static_cast<stream::Number>(random() % 5000) - (t % 500 == 0 ? 90000 : 0);
      ASSERT_EQ(takeNumber(cleared_, y).band, takeNumber(kept, y).band) << t;
    }
    Series dirty = kept;
    const std::vector<bool> padding = paddingMask(kept);
    auto* bytes = reinterpret_cast<unsigned char*>(&dirty);
    for (std::size_t i = 0; i < sizeof dirty; ++i) {
      if (padding[i]) bytes[i] = static_cast<unsigned char>(0xa5 ^ i);
    }
    std::vector<unsigned char> fromKept(sizeof(Series));
    std::vector<unsigned char> fromDirty(sizeof(Series));
    copyWithoutPadding(kept, fromKept.data());
    copyWithoutPadding(dirty, fromDirty.data());
    EXPECT_EQ(fromKept, fromDirty);
  }
}

// Without --center the optional center is empty, and its value's bytes
// are whatever the memory held: two such series save the same bytes, the
// center still empty (a state's bytes must not vary with the build).
TEST(SeriesBytes, AnEmptyCenterSavesAsZeros) {
  Series a;
  a.predictor = *makeAdaptiveBand(Settings{});
  Series b = a;
  std::optional<Center> stale = Center::ar;
  stale.reset();  // empty, the value's bytes left as they were
  std::memcpy(static_cast<void*>(&b.predictor.fixed), &stale, sizeof stale);
  std::optional<Center> other = Center::holt;
  other.reset();
  std::memcpy(static_cast<void*>(&a.predictor.fixed), &other, sizeof other);
  ASSERT_FALSE(a.predictor.fixed.has_value());
  ASSERT_FALSE(b.predictor.fixed.has_value());
  std::vector<unsigned char> fromA(sizeof(Series));
  std::vector<unsigned char> fromB(sizeof(Series));
  copyWithoutPadding(a, fromA.data());
  copyWithoutPadding(b, fromB.data());
  EXPECT_EQ(fromA, fromB);
  clearPadding(b);
  EXPECT_FALSE(b.predictor.fixed.has_value());
  Series held = a;
  held.predictor.fixed = Center::smooth;
  clearPadding(held);
  EXPECT_EQ(held.predictor.fixed, Center::smooth);
}

}  // namespace
}  // namespace adaptband
