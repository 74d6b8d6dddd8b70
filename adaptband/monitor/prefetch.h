// Prefetching: asking memory for bytes ahead of their use, for writing, so
// that a cold series' cache misses overlap with other work. A hint only:
// it changes no value. g++ and clang have __builtin_prefetch; with another
// compiler the hints are left out.
#ifndef ADAPTBAND_MONITOR_PREFETCH_H_
#define ADAPTBAND_MONITOR_PREFETCH_H_

#include <cstddef>

namespace adaptband {

constexpr std::size_t kCacheLine = 64;

inline void prefetchLine(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(at, 1, 3);
#else
  (void)at;
#endif
}

// Every cache line of [at, at + size).
inline void prefetchBytes(const void* at, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(at);
  for (std::size_t offset = 0; offset < size; offset += kCacheLine) prefetchLine(bytes + offset);
  if (size > 0) prefetchLine(bytes + size - 1);
}

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_PREFETCH_H_
