/*
 * Maps a key to its stable hash modulo count, or 0 without shards.
 */
#include "adaptband/monitor/shard.h"

#include "adaptband/monitor/stable_hash.h"

namespace adaptband {

std::uint64_t shardOf(std::string_view key, std::uint64_t count) {
  return count == 0 ? 0 : stableHash(key) % count;
}

}  // namespace adaptband
