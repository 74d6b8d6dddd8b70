// The shard of a key, for --shard I/N: the key belongs to shard
// stableHash(key) mod N (stable_hash.h), counting from 0, so that N
// processes that each read the whole stream take each key in exactly one
// of them.
#ifndef ADAPTBAND_MONITOR_SHARD_H_
#define ADAPTBAND_MONITOR_SHARD_H_

#include <cstdint>
#include <string_view>

namespace adaptband {

std::uint64_t shardOf(std::string_view key, std::uint64_t count);

// Whether the key belongs to shard index of count (count >= 1).
inline bool inShard(std::string_view key, std::uint64_t index, std::uint64_t count) {
  return count <= 1 || shardOf(key, count) == index;
}

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_SHARD_H_
