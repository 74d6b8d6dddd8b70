// Number: the signed 64-bit integer of the line protocol, and the
// saturating arithmetic every program uses for its bounds.
#ifndef STREAM_NUMBER_H_
#define STREAM_NUMBER_H_

#include <cstdint>
#include <limits>

namespace stream {

using Number = std::int64_t;

constexpr Number kNumberMax = std::numeric_limits<Number>::max();
constexpr Number kNumberMin = std::numeric_limits<Number>::min();

// a + b, held at the 64-bit limit on the side it would leave by.
inline Number saturatingAdd(Number a, Number b) {
  Number sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kNumberMax : kNumberMin;
  return sum;
}

// a - b, held at the 64-bit limit on the side it would leave by.
inline Number saturatingSub(Number a, Number b) {
  Number difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kNumberMax : kNumberMin;
  return difference;
}

// a - b as the nearest double, computed exactly before its one rounding:
// in 64 bits where it fits, which needs no call to a library, else in 128.
inline double differenceAsDouble(Number a, Number b) {
  Number difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return static_cast<double>(difference);
  return static_cast<double>(static_cast<__int128>(a) - b);
}

}  // namespace stream

#endif  // STREAM_NUMBER_H_
