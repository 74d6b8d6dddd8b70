#include "scoring/random_source.h"

#include <cmath>

#include "exact/pi.h"

namespace scoring {

using exact::kPi;

std::uint64_t RandomSource::nextBits() {
  state_ += 0x9e3779b97f4a7c15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

double RandomSource::uniform() { return static_cast<double>(nextBits() >> 11) * 0x1.0p-53; }

double RandomSource::normal() {
  const double u1 = 1.0 - uniform();  // in (0, 1]: the logarithm stays finite
  const double u2 = uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

double RandomSource::cauchy() {
  // Away from the poles of the tangent: u in [2^-53, 1 - 2^-53].
  double u = uniform();
  if (u == 0.0) u = 0x1.0p-53;
  return std::tan(kPi * (u - 0.5));
}

}  // namespace scoring
