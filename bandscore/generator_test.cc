/*
 * Checks how generator words are parsed and what the generated streams look like. Parsing is
 * tested by a table; the streams are tested by properties of their kind, such as mean rise, period
 * or size of steps, and not by stored numbers. Seeds are fixed and a seed gives the same stream
 * every time, so a statistical bound does not fail by chance from run to run; its tolerance covers
 * the sampling error of that one stream.
 */
#include "bandscore/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bandscore {
namespace {

using Kind = GeneratorParse::Kind;

// generator, length and seed are compared only in rows whose kind is generator; in the others they
// are fillers.
struct WordCase {
  const char* word;
  Kind kind;
  GeneratorKind generator;
  std::size_t length;
  Number seed;
};

// Rows sit on the edges: length 10000000 is taken and 10000001 refused, and the largest seed is
// followed by one that is greater by 1. walks:10 and ./walk:10 remain file names, because a
// generator's name must start the word and be followed at once by the colon.
TEST(GeneratorWord, ParsesNameLengthAndSeed) {
  const WordCase cases[] = {
      {"walk:10", Kind::generator, GeneratorKind::walk, 10, 1},
      {"trend:5:42", Kind::generator, GeneratorKind::trend, 5, 42},
      {"seasonal:3:-7", Kind::generator, GeneratorKind::seasonal, 3, -7},
      {"shift:1:0", Kind::generator, GeneratorKind::shift, 1, 0},
      {"jumps:10000000", Kind::generator, GeneratorKind::jumps, 10000000, 1},
      {"constant:2:+9223372036854775807", Kind::generator, GeneratorKind::constant, 2,
       stream::kNumberMax},
      {"walk", Kind::notGenerator, GeneratorKind::walk, 0, 1},
      {"stream.txt", Kind::notGenerator, GeneratorKind::walk, 0, 1},
      {"walks:10", Kind::notGenerator, GeneratorKind::walk, 0, 1},
      {"./walk:10", Kind::notGenerator, GeneratorKind::walk, 0, 1},
      {"-", Kind::notGenerator, GeneratorKind::walk, 0, 1},
      {"walk:", Kind::invalid, GeneratorKind::walk, 0, 1},
      {"walk:0", Kind::invalid, GeneratorKind::walk, 0, 1},
      {"walk:-5", Kind::invalid, GeneratorKind::walk, 0, 1},
      {"trend:10000001", Kind::invalid, GeneratorKind::trend, 0, 1},
      {"walk:ten", Kind::invalid, GeneratorKind::walk, 0, 1},
      {"walk:10:", Kind::invalid, GeneratorKind::walk, 10, 1},
      {"walk:10:x", Kind::invalid, GeneratorKind::walk, 10, 1},
      {"walk:10:1:2", Kind::invalid, GeneratorKind::walk, 10, 1},
      {"jumps:10:9223372036854775808", Kind::invalid, GeneratorKind::jumps, 10, 1},
  };
  for (const WordCase& c : cases) {
    const GeneratorParse parse = parseGeneratorWord(c.word);
    EXPECT_EQ(parse.kind, c.kind) << c.word;
    if (c.kind == Kind::invalid) {
      // rfind from position 0 can match only at the start, so the error must begin with the word
      // it complains about.
      EXPECT_EQ(parse.error.rfind(c.word, 0), 0u) << c.word << ": " << parse.error;
    }
    if (c.kind != Kind::generator) continue;
    EXPECT_EQ(parse.settings.kind, c.generator) << c.word;
    EXPECT_EQ(parse.settings.length, c.length) << c.word;
    EXPECT_EQ(parse.settings.seed, c.seed) << c.word;
  }
}

// Listed by hand: a kind added to GeneratorKind is not covered by the seed test until it is added
// here.
std::vector<GeneratorKind> allKinds() {
  return {GeneratorKind::walk,  GeneratorKind::trend, GeneratorKind::seasonal,
          GeneratorKind::shift, GeneratorKind::jumps, GeneratorKind::constant};
}

TEST(Generator, DeterministicBySeedAndDifferentAcrossSeeds) {
  for (GeneratorKind kind : allKinds()) {
    const std::string name = generatorNames()[static_cast<std::size_t>(kind)];
    const std::vector<Number> a = generate({kind, 500, 1});
    EXPECT_EQ(a.size(), 500u) << name;
    EXPECT_EQ(a, generate({kind, 500, 1})) << name;
    // This binds constant as well, whose stream is one repeated number: seeds 1, 2 and -1 must not
    // lead to the same one.
    EXPECT_NE(a, generate({kind, 500, 2})) << name;
    EXPECT_NE(a, generate({kind, 500, -1})) << name;
    // A shorter stream is the start of the longer one.
    const std::vector<Number> shorter = generate({kind, 100, 1});
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), a.begin())) << name;
  }
}

TEST(Generator, KindsDoNotShareTheirNoise) {
  const std::vector<Number> walk = generate({GeneratorKind::walk, 200, 1});
  const std::vector<Number> jumps = generate({GeneratorKind::jumps, 200, 1});
  EXPECT_NE(walk, jumps);
}

// The mean over begin up to but not including end; the range must not be empty, since its length
// is the divisor.
double meanOf(const std::vector<Number>& nbrs, std::size_t begin, std::size_t end) {
  double sum = 0;
  for (std::size_t t = begin; t < end; ++t) sum += static_cast<double>(nbrs[t]);
  return sum / static_cast<double>(end - begin);
}

TEST(Generator, ConstantRepeatsOneNumber) {
  for (Number seed : {1, 2, 3, 99}) {
    const std::vector<Number> nbrs = generate({GeneratorKind::constant, 50, seed});
    EXPECT_TRUE(std::all_of(nbrs.begin(), nbrs.end(), [&](Number x) { return x == nbrs[0]; }));
    EXPECT_LE(std::abs(nbrs[0]), 1000);
  }
}

TEST(Generator, TrendRisesTwelveAStep) {
  const std::vector<Number> nbrs = generate({GeneratorKind::trend, 1000, 3});
  // The means of the first and last hundred lie 900 steps apart: 10800.
  EXPECT_NEAR(meanOf(nbrs, 900, 1000) - meanOf(nbrs, 0, 100), 10800.0, 30.0);
}

TEST(Generator, SeasonalRepeatsEvery48) {
  const std::vector<Number> nbrs = generate({GeneratorKind::seasonal, 960, 3});
  double sumSquares = 0;
  // Subtracting numbers one period apart cancels the season and leaves only noise. 960 numbers
  // give 912 such pairs, which is the divisor below.
  for (std::size_t t = 0; t + 48 < nbrs.size(); ++t) {
    const double d = static_cast<double>(nbrs[t + 48] - nbrs[t]);
    sumSquares += d * d;
  }
  // The difference of two noises of deviation 60 has deviation 60 * sqrt(2).
  EXPECT_NEAR(std::sqrt(sumSquares / static_cast<double>(nbrs.size() - 48)), 84.9, 8.0);
  // 960 is 20 whole periods, so the swing averages out and the level of 5000 remains.
  EXPECT_NEAR(meanOf(nbrs, 0, 960), 5000.0, 20.0);
  const auto [lo, hi] = std::minmax_element(nbrs.begin(), nbrs.end());
  // Shows that there is a swing at all: a flat level with the same noise would pass both checks
  // above.
  EXPECT_GT(*hi - *lo, 5500);
}

TEST(Generator, WalkStepsHaveDeviation150) {
  const std::vector<Number> nbrs = generate({GeneratorKind::walk, 5000, 8});
  // The first number counts as a step from 0, so 5000 numbers give 5000 steps. For normal steps
  // the standard error of the deviation is about 150 / sqrt(10000) = 1.5, so the tolerance of 6 is
  // four of them.
  double sumSquares = static_cast<double>(nbrs[0]) * static_cast<double>(nbrs[0]);
  for (std::size_t t = 1; t < nbrs.size(); ++t) {
    const double d = static_cast<double>(nbrs[t] - nbrs[t - 1]);
    sumSquares += d * d;
  }
  EXPECT_NEAR(std::sqrt(sumSquares / 5000.0), 150.0, 6.0);
}

TEST(Generator, ShiftHoldsLevelsBetweenRareJumps) {
  const std::vector<Number> nbrs = generate({GeneratorKind::shift, 4000, 2});
  int small = 0;
  int large = 0;
  for (std::size_t t = 1; t < nbrs.size(); ++t) {
    const Number d = std::abs(nbrs[t] - nbrs[t - 1]);
    if (d < 150) ++small;
    if (d > 500) ++large;
  }
  // There are 3999 steps, so at most 98 may reach 150. Steps from 150 to 500 count as neither
  // small nor large.
  EXPECT_GT(small, 3900);
  EXPECT_GE(large, 5);  // about 20 shifts are expected
  EXPECT_LE(large, 40);
}

TEST(Generator, JumpsHaveHeavyTailedSteps) {
  const std::vector<Number> nbrs = generate({GeneratorKind::jumps, 4000, 2});
  // A Cauchy law has no finite deviation, so these steps are judged by their median and their
  // largest, not by a mean square as for the walk.
  std::vector<Number> steps;
  for (std::size_t t = 1; t < nbrs.size(); ++t) steps.push_back(std::abs(nbrs[t] - nbrs[t - 1]));
  std::sort(steps.begin(), steps.end());
  // Cauchy steps of scale 20: the median size is 20, and the largest of
  // 4000 is in the thousands.
  EXPECT_NEAR(static_cast<double>(steps[steps.size() / 2]), 20.0, 3.0);
  EXPECT_GT(steps.back(), 2000);
  EXPECT_LE(steps.back(), 1000000);
}

struct RoundCase {
  double x;
  Number expected;
};

// Halves go away from zero, so 0.5 gives 1 and -0.5 gives -1. Results are held within 2^62 either
// way, infinity included. NaN has a row of its own because it compares false with both bounds and
// would slip through a plain clamp.
TEST(Generator, RoundToNumberHoldsTheRange) {
  const RoundCase cases[] = {
      {0.5, 1},
      {-0.5, -1},
      {2.4, 2},
      {-2.6, -3},
      {0x1p62, 4611686018427387904},
      {0x1p63, 4611686018427387904},
      {-1e300, -4611686018427387904},
      {NAN, 0},
      {INFINITY, 4611686018427387904},
  };
  for (const RoundCase& c : cases) EXPECT_EQ(roundToNumber(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace bandscore
