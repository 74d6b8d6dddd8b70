/*
 * Drives KeyWatch with small hand-picked times and limits, checking when keys are told as quiet,
 * which are forgotten and how a name is rebuilt from its stored key.
 */
#include "adaptband/monitor/key_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adaptband {
namespace {

SeriesName named(std::string_view key) {
  SeriesName name;
  name.key = key;
  return name;
}

// Collects keys in the order they are reported, so that the expectations check order as well as
// membership.
std::vector<std::string> quietSince(KeyWatch& watch, stream::Number cutoff) {
  std::vector<std::string> told;
  watch.quietSince(cutoff, [&](const WatchedKey& key) { told.push_back(key.key); });
  return told;
}

// The cutoff is exclusive: at 10, a key seen at 10 is not yet told. Seeing a again at 40 makes it
// live and newer than c, so c is told first. Quiet keys still count in size().
TEST(KeyWatch, TellsEachQuietKeyOnceUntilItIsSeenAgain) {
  KeyWatch watch(10);
  watch.see(named("a"), 10);
  watch.see(named("b"), 20);
  watch.see(named("c"), 30);
  EXPECT_EQ(quietSince(watch, 10), std::vector<std::string>{});
  EXPECT_EQ(quietSince(watch, 21), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(quietSince(watch, 25), std::vector<std::string>{});
  watch.see(named("a"), 40);
  EXPECT_EQ(quietSince(watch, 45), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(watch.size(), 3u);
}

TEST(KeyWatch, ForgetsTheQuietFirstThenTheLeastRecentlySeen) {
  KeyWatch watch(2);
  watch.see(named("a"), 1);
  watch.see(named("b"), 2);
  (void)quietSince(watch, 2);  // a is quiet
  watch.see(named("c"), 3);    // a goes
  std::vector<std::string> kept;
  for (const WatchedKey* key : watch.sorted()) kept.push_back(key->key);
  EXPECT_EQ(kept, (std::vector<std::string>{"b", "c"}));
  // No key is quiet now, so the limit takes the back of the live list.
  watch.see(named("d"), 4);  // b, least recently seen, goes
  kept.clear();
  for (const WatchedKey* key : watch.sorted()) kept.push_back(key->key);
  EXPECT_EQ(kept, (std::vector<std::string>{"c", "d"}));
}

TEST(KeyWatch, KeepsTheNameOfALineProtocolField) {
  KeyWatch watch(4);
  SeriesName name;
  name.measurement = "cpu";
  name.tags = "host=a";
  name.field = "idle";
  const SeriesName back = watch.see(name, 1).name();
  EXPECT_EQ(back.measurement, "cpu");
  EXPECT_EQ(back.tags, "host=a");
  EXPECT_EQ(back.field, "idle");
  // Dropping the tags makes both stored ends equal, the case where name() must not cut out any
  // tags.
  name.tags = {};
  const SeriesName bare = watch.see(name, 2).name();
  EXPECT_EQ(bare.measurement, "cpu");
  EXPECT_EQ(bare.tags, "");
  EXPECT_EQ(bare.field, "idle");
}

}  // namespace
}  // namespace adaptband
