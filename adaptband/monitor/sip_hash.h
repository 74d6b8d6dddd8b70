// SipHash-2-4 (Aumasson and Bernstein, "SipHash: a fast short-input PRF",
// 2012): a 64-bit hash of a string under a 128-bit secret. Without the
// secret, keys that collide cannot be worked out ahead, so that the table
// of keys keeps its one lookup a line whatever keys come. Written from the
// paper's definition; its test vectors are checked in sip_hash_test.cc.
#ifndef ADAPTBAND_MONITOR_SIP_HASH_H_
#define ADAPTBAND_MONITOR_SIP_HASH_H_

#include <cstdint>
#include <string_view>

namespace adaptband {

struct SipKey {
  std::uint64_t k0 = 0;  // the key's first 8 bytes, read little-endian
  std::uint64_t k1 = 0;  // its last 8
};

std::uint64_t sipHash(const SipKey& key, std::string_view message);

// A secret drawn from the kernel's random numbers (getrandom, else
// /dev/urandom; neither ever waits). Should both fail, a mix of the clock,
// the process id and addresses that differ from run to run.
SipKey drawnSipKey();

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_SIP_HASH_H_
