// RandomSource: a small seeded generator (SplitMix64) whose sequence is the
// same on every machine, so that a generated stream is fixed by its seed.
#ifndef SCORING_RANDOM_SOURCE_H_
#define SCORING_RANDOM_SOURCE_H_

#include <cstdint>

namespace scoring {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : state_(seed) {}

  // The next 64 random bits.
  std::uint64_t nextBits();

  // Uniform in [0, 1), a multiple of 2^-53.
  double uniform();

  // Standard normal (mean 0, deviation 1), by the Box-Muller transform.
  double normal();

  // Standard Cauchy: heavy tails, no mean.
  double cauchy();

 private:
  std::uint64_t state_;
};

}  // namespace scoring

#endif  // SCORING_RANDOM_SOURCE_H_
