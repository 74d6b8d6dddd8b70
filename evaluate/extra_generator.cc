#include "evaluate/extra_generator.h"

#include <cstdint>

#include "evaluate/whole_band.h"
#include "scoring/random_source.h"

namespace evaluate {

namespace {

// Each generator draws from its own source, so that the two with one seed
// do not share their noise, nor share it with bandscore's.
scoring::RandomSource sourceFor(stream::Number seed, std::uint64_t salt) {
  return scoring::RandomSource(static_cast<std::uint64_t>(seed) ^ salt);
}

// x rounded to a whole number, halves up (the draws stay far inside the
// Number range; whole_band holds them at its limits all the same).
stream::Number nearestNumber(double x) { return floorToNumber(x + 0.5); }

}  // namespace

double regimeDeviation(std::size_t t) {
  return (t / kRegimeLength) % 2 == 0 ? kCalmDeviation : kStormDeviation;
}

std::vector<stream::Number> regimes(std::size_t length, stream::Number seed) {
  scoring::RandomSource random = sourceFor(seed, 0x9e3779b97f4a7c15u);
  std::vector<stream::Number> nbrs;
  nbrs.reserve(length);
  stream::Number level = 0;
  for (std::size_t t = 0; t < length; ++t) {
    const double step = regimeDeviation(t) * random.normal();
    level = stream::saturatingAdd(level, nearestNumber(step));
    nbrs.push_back(level);
  }
  return nbrs;
}

std::vector<stream::Number> alternation(std::size_t length, stream::Number seed) {
  scoring::RandomSource random = sourceFor(seed, 0xbf58476d1ce4e5b9u);
  std::vector<stream::Number> nbrs;
  nbrs.reserve(length);
  for (std::size_t t = 0; t < length; ++t) {
    const double level = t % 2 == 0 ? kAlternationLow : kAlternationHigh;
    nbrs.push_back(nearestNumber(level + kAlternationDeviation * random.normal()));
  }
  return nbrs;
}

}  // namespace evaluate
