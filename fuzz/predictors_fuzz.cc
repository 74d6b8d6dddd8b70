// Fuzzes the per-line steps of pearsight and slopecast on runs of arbitrary
// Numbers: no undefined behaviour anywhere in the statistics (the sanitizers
// end the run on any), and every band ordered with the width its rule
// gives, except where a bound is held at a 64-bit limit.
// The fuzzer's first byte picks how many bytes each Number takes (1, 2, 4
// or 8, sign-extended, little-endian), so that small Numbers, where the
// sums stay exact, are as common as the extremes; the rest are the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "predictors/pearsight_band.h"
#include "predictors/slopecast_band.h"
#include "stream/number.h"

namespace {

using stream::Number;

constexpr std::size_t kLongestRun = 64;  // keeps each run of the fuzzer short

std::vector<Number> decode(const std::uint8_t* data, std::size_t size) {
  std::vector<Number> nbrs;
  if (size == 0) return nbrs;
  const std::size_t width = std::size_t{1} << (data[0] % 4);
  for (std::size_t at = 1; at + width <= size && nbrs.size() < kLongestRun; at += width) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) bits |= std::uint64_t{data[at + i]} << (8 * i);
    const unsigned unused = static_cast<unsigned>(64 - 8 * width);
    // Sign-extends from the top byte read, without a signed shift.
    const std::uint64_t sign = std::uint64_t{1} << (63 - unused);
    bits = unused == 0 ? bits : ((bits & ((sign << 1) - 1)) ^ sign) - sign;
    nbrs.push_back(static_cast<Number>(bits));
  }
  return nbrs;
}

bool atLimit(stream::Band band) {
  return band.lower == stream::kNumberMin || band.upper == stream::kNumberMax;
}

// upper - lower, in a type that holds every difference of two Numbers.
__int128 width(stream::Band band) { return static_cast<__int128>(band.upper) - band.lower; }

[[noreturn]] void fail(const char* program, std::size_t position, Number nbr, stream::Band band) {
  std::fprintf(stderr, "%s: number %zu, %lld, answered %lld %lld\n", program, position,
               static_cast<long long>(nbr), static_cast<long long>(band.lower),
               static_cast<long long>(band.upper));
  std::abort();
}

// pearsight: n less and plus 10 for the first number; afterwards lower is
// guess - 10 truncated and upper guess truncated + 10, 19 or 20 apart, and
// between 10 and 26 apart where guess - 10 rounds to a spacing of 4 to 32.
bool pearsightWidthHolds(stream::Band band, std::size_t position) {
  if (atLimit(band)) return band.lower <= band.upper;
  if (position == 0) return width(band) == 2 * pearsight::kDistance;
  return width(band) >= 10 && width(band) <= 26;
}

// slopecast: the rounded prediction less and plus 6.
bool slopecastWidthHolds(stream::Band band) {
  if (atLimit(band)) return band.lower <= band.upper;
  return width(band) == 2 * slopecast::kDistance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Number> nbrs = decode(data, size);
  pearsight::PearsonSums pearson;
  slopecast::RegressionSums regression;
  for (std::size_t position = 0; position < nbrs.size(); ++position) {
    const Number nbr = nbrs[position];
    const stream::Band pearsightAnswer = pearsight::pearsightBand(pearson, nbr);
    if (!pearsightWidthHolds(pearsightAnswer, position))
      fail("pearsight", position, nbr, pearsightAnswer);
    const stream::Band slopecastAnswer = slopecast::slopecastBand(regression, nbr);
    if (!slopecastWidthHolds(slopecastAnswer)) fail("slopecast", position, nbr, slopecastAnswer);
  }
  return 0;
}
