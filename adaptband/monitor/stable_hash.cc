#include "adaptband/monitor/stable_hash.h"

namespace adaptband {
namespace {

constexpr std::uint64_t kOffsetBasis = 14695981039346656037u;  // FNV-1a 64's start
constexpr std::uint64_t kPrime = 1099511628211u;               // FNV 64's prime: 2^40 + 2^8 + 0xb3

}  // namespace

std::uint64_t stableHash(std::string_view key) {
  std::uint64_t hash = kOffsetBasis;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;  // unsigned: modulo 2^64
  }
  return hash;
}

}  // namespace adaptband
