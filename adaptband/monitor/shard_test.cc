#include "adaptband/monitor/shard.h"

#include <gtest/gtest.h>

#include <string>

#include "adaptband/monitor/stable_hash.h"

namespace adaptband {
namespace {

// The published FNV-1a 64 vectors ("", "a", "foobar"), and keys of ours.
// Their hashes and shards were computed apart from this code, from the
// definition in stable_hash.h, by:
//   python3 -c 'def f(b):
//     h = 0xcbf29ce484222325
//     for c in b: h = ((h ^ c) * 0x100000001b3) % 2**64
//     return h
//   print([(hex(f(k)), [f(k) % n for n in (2, 3, 4, 7)]) for k in KEYS])'
struct Known {
  std::string key;
  std::uint64_t hash;
  std::uint64_t shardOf2, shardOf3, shardOf4, shardOf7;
};
const Known kKnown[] = {
    {"", 0xcbf29ce484222325u, 1, 2, 1, 2},
    {"a", 0xaf63dc4c8601ec8cu, 0, 1, 0, 5},
    {"foobar", 0x85944171f73967e8u, 0, 0, 0, 6},
    {"servers.web1.cpu", 0x88fc2945e8576e5eu, 0, 1, 2, 1},
    {"host0042.cpu", 0x6ce4223472ef5c71u, 1, 2, 1, 0},
    {"k", 0xaf63e64c8601fd8au, 0, 2, 2, 0},
    {std::string("\xff\x00", 2), 0x0a99a607b6f60beau, 0, 1, 2, 0},
};

TEST(StableHash, KnownVectors) {
  for (const Known& known : kKnown) {
    EXPECT_EQ(stableHash(known.key), known.hash) << known.key;
  }
}

TEST(Shard, KnownKeys) {
  for (const Known& known : kKnown) {
    EXPECT_EQ(shardOf(known.key, 1), 0u);
    EXPECT_EQ(shardOf(known.key, 2), known.shardOf2) << known.key;
    EXPECT_EQ(shardOf(known.key, 3), known.shardOf3) << known.key;
    EXPECT_EQ(shardOf(known.key, 4), known.shardOf4) << known.key;
    EXPECT_EQ(shardOf(known.key, 7), known.shardOf7) << known.key;
  }
}

TEST(Shard, EachKeyInExactlyOneShard) {
  for (const Known& known : kKnown) {
    for (std::uint64_t count : {1u, 2u, 5u}) {
      int shards = 0;
      for (std::uint64_t index = 0; index < count; ++index) {
        shards += inShard(known.key, index, count) ? 1 : 0;
      }
      EXPECT_EQ(shards, 1) << known.key << " over " << count;
    }
  }
}

}  // namespace
}  // namespace adaptband
