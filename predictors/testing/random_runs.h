// Random runs of Numbers for the statistics tests.
#ifndef PREDICTORS_TESTING_RANDOM_RUNS_H_
#define PREDICTORS_TESTING_RANDOM_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "stream/number.h"

namespace testing_support {

// A value of any width up to 64 bits, either sign, often at or near a limit.
inline stream::Number randomNumber(std::mt19937_64& random) {
  switch (random() % 9) {
    case 0:
      return stream::kNumberMin;
    case 1:
      return stream::kNumberMax;
    case 2:
      return stream::kNumberMax - static_cast<stream::Number>(random() % 1000);
    case 3:
      return stream::kNumberMin + static_cast<stream::Number>(random() % 1000);
    default:
      return static_cast<stream::Number>(random()) >> (random() % 64);
  }
}

// length values: of any width (shift < 0), or random 64-bit values shifted
// right by shift bits, so below 2^(63 - shift) in magnitude.
inline std::vector<stream::Number> randomRun(std::mt19937_64& random, std::size_t length,
                                             int shift) {
  std::vector<stream::Number> nbrs;
  for (std::size_t index = 0; index < length; ++index) {
    nbrs.push_back(shift < 0 ? randomNumber(random)
                             : static_cast<stream::Number>(random()) >> shift);
  }
  return nbrs;
}

// A line with a random slope of at most 1000 and noise below spread / 2.
inline std::vector<stream::Number> trendRun(std::mt19937_64& random, std::size_t length,
                                            std::uint64_t spread) {
  const std::int64_t trend = static_cast<std::int64_t>(random() % 2001) - 1000;
  std::vector<stream::Number> nbrs;
  for (std::size_t index = 0; index < length; ++index) {
    const std::int64_t noise =
        static_cast<std::int64_t>(random() % spread) - static_cast<std::int64_t>(spread / 2);
    nbrs.push_back(trend * static_cast<std::int64_t>(index) + noise);
  }
  return nbrs;
}

// 2 to 7 numbers of 10 to 16 digits close together: their statistics have
// inexact products, where rounding each on its own matters.
inline std::vector<stream::Number> closeLargeRun(std::mt19937_64& random) {
  const std::size_t length = random() % 6 + 2;
  const stream::Number base = static_cast<stream::Number>(random() % 1000000000 + 1) * 1000000;
  const std::uint64_t spread = random() % 1000000000 + 1;
  std::vector<stream::Number> nbrs;
  for (std::size_t index = 0; index < length; ++index) {
    nbrs.push_back(base + static_cast<stream::Number>(random() % spread));
  }
  return nbrs;
}

}  // namespace testing_support

#endif  // PREDICTORS_TESTING_RANDOM_RUNS_H_
