/*
 * Maps a key to a thread by one multiplication, whose 64-bit product cannot overflow: both factors
 * are below 2^32.
 */
#include "adaptband/monitor/key_split.h"

#include "adaptband/monitor/stable_hash.h"

namespace adaptband {

unsigned threadOf(std::string_view key, unsigned count) {
  const std::uint64_t high = stableHash(key) >> 32;
  return static_cast<unsigned>((high * count) >> 32);
}

}  // namespace adaptband
