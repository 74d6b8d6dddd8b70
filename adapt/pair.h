// Pair: two doubles side by side, as the compiler's vectors: each operation
// works lane by lane with exactly the roundings of plain doubles, and
// compiles to one vector instruction where the machine has them.
#ifndef ADAPT_PAIR_H_
#define ADAPT_PAIR_H_

#include <cstring>

namespace adapt {

typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

inline Pair loadPair(const double* from) {
  Pair pair;
  std::memcpy(&pair, from, sizeof pair);
  return pair;
}

inline void storePair(double* to, Pair pair) { std::memcpy(to, &pair, sizeof pair); }

inline Pair bothOf(double x) { return Pair{x, x}; }

// Each lane x unless it passes the limit: std::min (limit, x) and
// std::max (limit, x) when nothing is NaN.
inline Pair atMost(Pair limit, Pair x) { return x < limit ? x : limit; }
inline Pair atLeast(Pair limit, Pair x) { return x > limit ? x : limit; }

}  // namespace adapt

#endif  // ADAPT_PAIR_H_
