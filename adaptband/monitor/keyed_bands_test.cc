#include "adaptband/monitor/keyed_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace adaptband {
namespace {

Series freshSeries() {
  Series series;
  series.predictor = *makeAdaptiveBand(0.9, std::nullopt);
  return series;
}

bool sameBytes(const Series& a, const Series& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Keys interleaved in random order answer as each key's numbers alone do,
// through growth of the table.
TEST(KeyedBands, EachKeyAnswersAsItsSeriesAlone) {
  const Series fresh = freshSeries();
  KeyedBands keys(fresh, 1000);
  std::map<std::string, Series> alone;
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string key = "k" + std::to_string(random() % 300);
    const auto y = static_cast<stream::Number>(random() % 1000) - 500;
    auto found = alone.find(key);
    if (found == alone.end()) found = alone.emplace(key, fresh).first;
    const Step expected = takeNumber(found->second, y);
    const Step got = takeNumber(keys.seriesOf(key), y);
    ASSERT_EQ(got.band, expected.band) << key << " at " << i;
    ASSERT_EQ(got.verdict, expected.verdict);
  }
  EXPECT_EQ(keys.size(), alone.size());
  EXPECT_EQ(keys.forgotten(), 0u);
  keys.visitOldestFirst([&](std::string_view key, const Series& series) {
    EXPECT_TRUE(sameBytes(series, alone.at(std::string(key)))) << key;
  });
}

// Beyond the most keys, the least recently seen is forgotten: against a
// list in order of recency, over many evictions (which shift the slots).
// Prefetching keys kept and not kept before each line changes none of it.
TEST(KeyedBands, ForgetsTheLeastRecentlySeen) {
  const Series fresh = freshSeries();
  constexpr std::size_t kMost = 37;
  KeyedBands keys(fresh, kMost);
  std::vector<std::string> recency;  // oldest first
  std::map<std::string, int> taken;  // numbers each kept key has taken
  std::mt19937_64 random(11);
  std::uint64_t forgotten = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string key = std::to_string(random() % 60);
    auto at = std::find(recency.begin(), recency.end(), key);
    if (at != recency.end()) {
      recency.erase(at);
    } else if (recency.size() == kMost) {
      taken.erase(recency.front());
      recency.erase(recency.begin());
      ++forgotten;
    }
    recency.push_back(key);
    keys.prefetchSlot(std::to_string(random() % 60));
    keys.prefetch(std::to_string(random() % 60));
    keys.prefetch(key);
    Series& series = keys.seriesOf(key);
    // A key forgotten and seen again starts fresh: no answer yet.
    EXPECT_EQ(series.answeredOnce, taken[key] > 0) << key << " at " << i;
    takeNumber(series, i);
    ++taken[key];
  }
  EXPECT_EQ(keys.forgotten(), forgotten);
  EXPECT_EQ(keys.size(), kMost);
  std::vector<std::string> visited;
  keys.visitOldestFirst([&](std::string_view key, const Series&) { visited.emplace_back(key); });
  EXPECT_EQ(visited, recency);
}

TEST(KeyedBands, RestoringOldestFirstKeepsTheOrder) {
  const Series fresh = freshSeries();
  KeyedBands keys(fresh, 3);
  for (const char* key : {"a", "b", "c", "a"}) takeNumber(keys.seriesOf(key), 5);
  KeyedBands copy(fresh, 3);
  keys.visitOldestFirst(
      [&](std::string_view key, const Series& series) { copy.restore(key, series); });
  takeNumber(copy.seriesOf("d"), 1);  // forgets b, the least recently seen
  std::string order;
  copy.visitOldestFirst([&](std::string_view key, const Series&) { order += key; });
  EXPECT_EQ(order, "cad");
}

}  // namespace
}  // namespace adaptband
