#include "adaptband/monitor/key_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adaptband/monitor/shard.h"

namespace adaptband {
namespace {

// Computed apart from this code, from the definition in key_split.h:
//   python3 -c 'def f(b): ...FNV-1a 64 as in shard_test.cc...
//   print([((f(k) >> 32) * n) >> 32 for n in (1, 2, 3, 4, 7)])'
TEST(KeySplit, KnownThreads) {
  const struct {
    std::string key;
    unsigned of1, of2, of3, of4, of7;
  } known[] = {
      {"", 0, 1, 2, 3, 5},
      {"a", 0, 1, 2, 2, 4},
      {"foobar", 0, 1, 1, 2, 3},
      {"servers.web1.cpu", 0, 1, 1, 2, 3},
      {"host0042.cpu", 0, 0, 1, 1, 2},
  };
  for (const auto& k : known) {
    EXPECT_EQ(threadOf(k.key, 1), k.of1) << k.key;
    EXPECT_EQ(threadOf(k.key, 2), k.of2) << k.key;
    EXPECT_EQ(threadOf(k.key, 3), k.of3) << k.key;
    EXPECT_EQ(threadOf(k.key, 4), k.of4) << k.key;
    EXPECT_EQ(threadOf(k.key, 7), k.of7) << k.key;
  }
}

// The keys of one shard (the hash modulo 2) spread over all four threads,
// about evenly: the split does not reuse the shard's bits.
TEST(KeySplit, TheKeysOfOneShardSpreadOverEveryThread) {
  std::vector<int> count(4, 0);
  int inShard = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string key = "servers.web" + std::to_string(i) + ".cpu";
    if (shardOf(key, 2) != 1) continue;
    ++inShard;
    ++count[threadOf(key, 4)];
  }
  for (const int c : count) {
    EXPECT_GT(c, inShard / 4 - inShard / 20);
    EXPECT_LT(c, inShard / 4 + inShard / 20);
  }
}

}  // namespace
}  // namespace adaptband
