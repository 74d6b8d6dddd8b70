// The thread of a key, for --threads N: the high 32 bits of the key's
// stable hash (stable_hash.h) scaled to N, floor(high * N / 2^32). --shard
// takes the whole hash modulo its count, so the keys of one shard still
// spread over every thread (with the low bits, the keys of shard 1 of 2
// would all fall on the odd threads). The split depends on nothing but the
// key and N, and a key's answers on nothing but its own lines: any N gives
// the same answers.
#ifndef ADAPTBAND_MONITOR_KEY_SPLIT_H_
#define ADAPTBAND_MONITOR_KEY_SPLIT_H_

#include <cstdint>
#include <string_view>

namespace adaptband {

// From 0 to count - 1 (count >= 1).
unsigned threadOf(std::string_view key, unsigned count);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_KEY_SPLIT_H_
