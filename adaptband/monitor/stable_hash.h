// The stable hash of a key: 64-bit FNV-1a (Fowler, Noll and Vo) over the
// key's bytes, with the published offset basis 14695981039346656037 and
// prime 1099511628211: h = basis; for each byte b, h = (h xor b) * prime,
// modulo 2^64. Unlike the table's SipHash it has no secret, so that every
// process, on every machine and in every version, puts a key in the same
// shard (--shard).
#ifndef ADAPTBAND_MONITOR_STABLE_HASH_H_
#define ADAPTBAND_MONITOR_STABLE_HASH_H_

#include <cstdint>
#include <string_view>

namespace adaptband {

std::uint64_t stableHash(std::string_view key);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_STABLE_HASH_H_
