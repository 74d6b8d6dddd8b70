#include "adaptband/monitor/keyed_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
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

// The slot a table of 1024 slots (the one of 400 keys) gives a hash: its
// low bits, the high half folded in.
std::uint64_t homeOf(std::uint64_t hash) { return (hash ^ (hash >> 32)) & 1023; }

// Keys of a metric's form that all fall on slot 0 under hash: what anyone
// who knows the hash computes ahead, to make each lookup pass them all.
std::vector<std::string> collidingKeys(const std::function<std::uint64_t(std::string_view)>& hash) {
  std::vector<std::string> keys;
  char text[32];
  for (unsigned i = 0; keys.size() < 400; ++i) {
    std::snprintf(text, sizeof text, "srv.%x.cpu", i);
    if (homeOf(hash(text)) == 0) keys.emplace_back(text);
  }
  return keys;
}

std::size_t longestProbeOf(const std::vector<std::string>& keys, const SipKey& secret) {
  KeyedBands table(freshSeries(), keys.size(), secret);
  for (const std::string& key : keys) takeNumber(table.seriesOf(key), 1);
  EXPECT_EQ(table.size(), keys.size());
  return table.longestProbe();
}

// Keys made to collide under a fixed hash (the standard library's, which
// is the same in every run) or under a secret found out land on one run
// of slots only in a table of that secret: in a table whose secret is
// drawn, each is found within a few slots of its hash's.
TEST(KeyedBands, KeysMadeToCollideStaySpreadUnderAnotherSecret) {
  const SipKey known{0x0123456789abcdefu, 0xfedcba9876543210u};
  const std::vector<std::string> againstFixed =
      collidingKeys([](std::string_view key) { return std::hash<std::string_view>{}(key); });
  const std::vector<std::string> againstKnown =
      collidingKeys([&](std::string_view key) { return sipHash(known, key); });
  EXPECT_GE(longestProbeOf(againstKnown, known), againstKnown.size() - 1)
      << "the keys found fall on one run of slots";
  // Over 400 keys in 1024 slots the longest run from a key's slot to its
  // own is a few slots; 64 is far out of reach of chance.
  const SipKey other{0x0123456789abcdefu, 0xfedcba9876543211u};
  EXPECT_LT(longestProbeOf(againstKnown, other), 64u);
  EXPECT_LT(longestProbeOf(againstFixed, drawnSipKey()), 64u);
  KeyedBands drawn(freshSeries(), againstFixed.size());
  for (const std::string& key : againstFixed) takeNumber(drawn.seriesOf(key), 1);
  EXPECT_LT(drawn.longestProbe(), 64u) << "the table's own secret";
}

}  // namespace
}  // namespace adaptband
