// Pair: two doubles side by side, as the compiler's vectors: each operation
// works lane by lane with exactly the roundings of plain doubles, and
// compiles to one vector instruction where the machine has them.
// The vector type is an extension of g++ and clang, the two compilers the
// project builds with (HACKING.md). A plain struct of two doubles gives the
// same answers, but g++ -O2 leaves most of its lanes' work scalar (the
// compares and selects above all): bench/adaptband_benchmark timed it a
// fifth slower per number.
#ifndef ADAPTBAND_NUMERIC_PAIR_H_
#define ADAPTBAND_NUMERIC_PAIR_H_

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace adaptband {

typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

inline Pair loadPair(const double* from) {
  Pair pair;
  std::memcpy(&pair, from, sizeof pair);
  return pair;
}

inline void storePair(double* to, Pair pair) { std::memcpy(to, &pair, sizeof pair); }

inline Pair bothOf(double x) { return Pair{x, x}; }

// Each lane x unless it passes the limit: std::min (limit, x) and
// std::max (limit, x) when nothing is NaN. SSE2's min and max are exactly
// these compares (the second operand where they fail), in one instruction
// where the compilers would make four.
#if defined(__SSE2__)
inline Pair atMost(Pair limit, Pair x) { return _mm_min_pd(x, limit); }
inline Pair atLeast(Pair limit, Pair x) { return _mm_max_pd(x, limit); }
#else
inline Pair atMost(Pair limit, Pair x) { return x < limit ? x : limit; }
inline Pair atLeast(Pair limit, Pair x) { return x > limit ? x : limit; }
#endif

}  // namespace adaptband

#endif  // ADAPTBAND_NUMERIC_PAIR_H_
