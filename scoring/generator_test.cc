/*
 * Checks how words are parsed, then the numbers themselves: that they repeat, that they match
 * pinned values and checksums, and that each kind has the shape its description gives. The
 * statistical tests use fixed seeds, so they come out the same on each run, and their tolerances
 * are several deviations wide. The pinned tests are the strict ones: a changed noise key, rounding
 * or order of draws breaks them even where the statistics still hold.
 */
#include "scoring/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace scoring {
namespace {

using Kind = GeneratorParse::Kind;

// The generator, length and seed are compared only for words that parse as a generator; in the
// other rows they are fillers.
struct WordCase {
  const char* word;
  Kind kind;
  const char* generator;
  std::size_t length;
  Number seed;
};

TEST(GeneratorWord, ParsesNameLengthAndSeed) {
  // The length is tried at its limit of 10000000 and one above it, and the seed at the largest
  // Number and one above it. "./walk:10" shows how to name a file that would otherwise read as a
  // generator.
  const WordCase cases[] = {
      {"walk:10", Kind::generator, "walk", 10, 1},
      {"trend:5:42", Kind::generator, "trend", 5, 42},
      {"seasonal:3:-7", Kind::generator, "seasonal", 3, -7},
      {"shift:1:0", Kind::generator, "shift", 1, 0},
      {"jumps:10000000", Kind::generator, "jumps", 10000000, 1},
      {"constant:2:+9223372036854775807", Kind::generator, "constant", 2, stream::kNumberMax},
      {"walk", Kind::notGenerator, "walk", 0, 1},
      {"stream.txt", Kind::notGenerator, "walk", 0, 1},
      {"walks:10", Kind::notGenerator, "walk", 0, 1},
      {"./walk:10", Kind::notGenerator, "walk", 0, 1},
      {"-", Kind::notGenerator, "walk", 0, 1},
      {"walk:", Kind::invalid, "walk", 0, 1},
      {"walk:0", Kind::invalid, "walk", 0, 1},
      {"walk:-5", Kind::invalid, "walk", 0, 1},
      {"trend:10000001", Kind::invalid, "trend", 0, 1},
      {"walk:ten", Kind::invalid, "walk", 0, 1},
      {"walk:10:", Kind::invalid, "walk", 10, 1},
      {"walk:10:x", Kind::invalid, "walk", 10, 1},
      {"walk:10:1:2", Kind::invalid, "walk", 10, 1},
      {"jumps:10:9223372036854775808", Kind::invalid, "jumps", 10, 1},
  };
  for (const WordCase& c : cases) {
    const GeneratorParse parse = parseGeneratorWord(c.word);
    EXPECT_EQ(parse.kind, c.kind) << c.word;
    if (c.kind == Kind::invalid) {
      // rfind from position 0 can match only at the start, so this checks that the message begins
      // with the word as typed.
      EXPECT_EQ(parse.error.rfind(c.word, 0), 0u) << c.word << ": " << parse.error;
    }
    if (c.kind != Kind::generator) continue;
    // ASSERT leaves the test here on a null generator, before the next line would read through it.
    ASSERT_NE(parse.settings.generator, nullptr) << c.word;
    EXPECT_EQ(parse.settings.generator->name, c.generator) << c.word;
    EXPECT_EQ(parse.settings.length, c.length) << c.word;
    EXPECT_EQ(parse.settings.seed, c.seed) << c.word;
  }
}

// An unknown name gives a null generator, for which generate() returns no numbers, so callers
// should pass names from the table.
GeneratorSettings settingsOf(const char* name, std::size_t length, Number seed) {
  return {findGenerator(name), length, seed};
}

TEST(Generator, DeterministicBySeedAndDifferentAcrossSeeds) {
  // Looping over the table means a new generator is covered without a change here.
  for (const Generator& generator : generators()) {
    const std::string name(generator.name);
    const GeneratorSettings settings = {&generator, 500, 1};
    const std::vector<Number> a = generate(settings);
    EXPECT_EQ(a.size(), 500u) << name;
    EXPECT_EQ(a, generate(settings)) << name;
    // The constant generator has just 2001 possible values, so two seeds can agree by chance; a
    // new seed here must be one that differs for it too.
    EXPECT_NE(a, generate({&generator, 500, 2})) << name;
    EXPECT_NE(a, generate({&generator, 500, -1})) << name;
    // A shorter stream is the start of the longer one.
    const std::vector<Number> shorter = generate({&generator, 100, 1});
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), a.begin())) << name;
  }
}

// The first numbers show a change at once; the far one catches a drift that starts later in the
// stream.
struct PinnedCase {
  const char* name;
  Number first[3];  // seed 1
  Number last;      // number 20000 of seed 7
};

// A seed names its stream for good: these numbers were drawn before the
// generators became one table, and must not move.
TEST(Generator, SeedsKeepTheirNumbers) {
  const PinnedCase cases[] = {
      {"walk", {-121, -78, 163}, 6808},       {"trend", {11, 0, -8}, 240006},
      {"seasonal", {4987, 5407, 5763}, 2642}, {"shift", {-6, 8, 25}, 11947},
      {"jumps", {-62, -69, -41}, 1264878},    {"constant", {-871, -871, -871}, -229},
  };
  // A generator added to the table fails here until it has a pinned row. Rows are looked up by
  // name, so their order is free.
  ASSERT_EQ(std::size(cases), generators().size());
  for (const PinnedCase& c : cases) {
    const std::vector<Number> start = generate(settingsOf(c.name, 3, 1));
    EXPECT_EQ(start, std::vector<Number>(c.first, c.first + 3)) << c.name;
    // For trend, number 20000 is 12 * 19999 = 239988 plus a noise of 18, which gives 240006. For
    // walk and jumps it is the sum of all the steps before it.
    EXPECT_EQ(generate(settingsOf(c.name, 20000, 7)).back(), c.last) << c.name;
  }
}

TEST(Generator, NamesAndNoiseKeysAreDistinct) {
  for (const Generator& a : generators()) {
    // Comparing addresses also catches a repeated name: the search would return the first row of
    // that name, not this one.
    EXPECT_EQ(findGenerator(a.name), &a);
    EXPECT_FALSE(a.description.empty()) << a.name;
    for (const Generator& b : generators()) {
      if (&a == &b) continue;
      EXPECT_NE(a.noiseKey, b.noiseKey) << a.name << " " << b.name;
    }
  }
  EXPECT_EQ(findGenerator("random"), nullptr);
  EXPECT_EQ(generatorNameList(), "walk, trend, seasonal, shift, jumps, constant");
}

TEST(Generator, KindsDoNotShareTheirNoise) {
  const std::vector<Number> walk = generate(settingsOf("walk", 200, 1));
  const std::vector<Number> jumps = generate(settingsOf("jumps", 200, 1));
  EXPECT_NE(walk, jumps);
}

// Mean over the half-open range from begin to end; end must be greater than begin, or the division
// is by zero.
double meanOf(const std::vector<Number>& nbrs, std::size_t begin, std::size_t end) {
  double sum = 0;
  for (std::size_t t = begin; t < end; ++t) sum += static_cast<double>(nbrs[t]);
  return sum / static_cast<double>(end - begin);
}

TEST(Generator, ConstantRepeatsOneNumber) {
  for (Number seed : {1, 2, 3, 99}) {
    const std::vector<Number> nbrs = generate(settingsOf("constant", 50, seed));
    EXPECT_TRUE(std::all_of(nbrs.begin(), nbrs.end(), [&](Number x) { return x == nbrs[0]; }));
    EXPECT_LE(std::abs(nbrs[0]), 1000);
  }
}

TEST(Generator, TrendRisesTwelveAStep) {
  // Averaging 100 numbers cuts noise of 40 to 4, and the difference of two such means has
  // deviation 5.7, so the tolerance of 30 is over five deviations.
  const std::vector<Number> nbrs = generate(settingsOf("trend", 1000, 3));
  // The means of the first and last hundred lie 900 steps apart: 10800.
  EXPECT_NEAR(meanOf(nbrs, 900, 1000) - meanOf(nbrs, 0, 100), 10800.0, 30.0);
}

TEST(Generator, SeasonalRepeatsEvery48) {
  const std::vector<Number> nbrs = generate(settingsOf("seasonal", 960, 3));
  double sumSquares = 0;
  // Numbers 48 apart share the same sine value, so their difference is noise alone. Writing t + 48
  // < size keeps the unsigned arithmetic from going below zero.
  for (std::size_t t = 0; t + 48 < nbrs.size(); ++t) {
    const double d = static_cast<double>(nbrs[t + 48] - nbrs[t]);
    sumSquares += d * d;
  }
  // The difference of two noises of deviation 60 has deviation 60 * sqrt(2).
  EXPECT_NEAR(std::sqrt(sumSquares / static_cast<double>(nbrs.size() - 48)), 84.9, 8.0);
  // 960 numbers are 20 whole periods, over which the sine averages to zero and leaves the middle
  // value 5000.
  EXPECT_NEAR(meanOf(nbrs, 0, 960), 5000.0, 20.0);
  const auto [lo, hi] = std::minmax_element(nbrs.begin(), nbrs.end());
  EXPECT_GT(*hi - *lo, 5500);
}

TEST(Generator, WalkStepsHaveDeviation150) {
  const std::vector<Number> nbrs = generate(settingsOf("walk", 5000, 8));
  // The walk starts from 0, so the first number is itself a step; with it there are 5000 steps,
  // matching the divisor below. The estimate has a deviation of about 1.5, a quarter of the
  // tolerance.
  double sumSquares = static_cast<double>(nbrs[0]) * static_cast<double>(nbrs[0]);
  for (std::size_t t = 1; t < nbrs.size(); ++t) {
    const double d = static_cast<double>(nbrs[t] - nbrs[t - 1]);
    sumSquares += d * d;
  }
  EXPECT_NEAR(std::sqrt(sumSquares / 5000.0), 150.0, 6.0);
}

TEST(Generator, ShiftHoldsLevelsBetweenRareJumps) {
  const std::vector<Number> nbrs = generate(settingsOf("shift", 4000, 2));
  int small = 0;
  int large = 0;
  for (std::size_t t = 1; t < nbrs.size(); ++t) {
    const Number d = std::abs(nbrs[t] - nbrs[t - 1]);
    // Two readings of one level differ by noise of deviation 25 * sqrt(2), about 35, so 150 is
    // over four deviations and 500 is out of reach of noise. Differences between the two bounds
    // count as neither.
    if (d < 150) ++small;
    if (d > 500) ++large;
  }
  EXPECT_GT(small, 3900);
  EXPECT_GE(large, 5);  // about 20 shifts are expected
  EXPECT_LE(large, 40);
}

TEST(Generator, JumpsHaveHeavyTailedSteps) {
  const std::vector<Number> nbrs = generate(settingsOf("jumps", 4000, 2));
  std::vector<Number> steps;
  // Differences of whole levels give back the rounded steps. The 4000 numbers give 3999 sizes, so
  // after sorting, index 1999 is the exact middle.
  for (std::size_t t = 1; t < nbrs.size(); ++t) steps.push_back(std::abs(nbrs[t] - nbrs[t - 1]));
  std::sort(steps.begin(), steps.end());
  // Cauchy steps of scale 20: the median size is 20, and the largest of
  // 4000 is in the thousands.
  EXPECT_NEAR(static_cast<double>(steps[steps.size() / 2]), 20.0, 3.0);
  EXPECT_GT(steps.back(), 2000);
  // The clamp in the generator bounds each step at a million.
  EXPECT_LE(steps.back(), 1000000);
}

// FNV-1a over the bytes of each number, least significant first.
std::uint64_t checksum(const std::vector<Number>& nbrs) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (Number nbr : nbrs) {
    // Shifting an unsigned copy brings in zeros for negative numbers too, and taking bytes by
    // shifts instead of from memory gives one checksum on machines of either byte order.
    const std::uint64_t bits = static_cast<std::uint64_t>(nbr);
    for (int shift = 0; shift < 64; shift += 8) {
      hash ^= (bits >> shift) & 0xffu;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

// The word carries name, length and seed together, so each case runs through the parser as a
// command line would.
struct StreamCase {
  const char* word;
  std::uint64_t checksum;
};

// The streams of a name, length and seed stay the same from one version to
// the next: scores over generated streams can be compared across versions.
// The checksums were taken from the numbers of an earlier version.
TEST(Generator, StreamsStayTheSameAcrossVersions) {
  const StreamCase cases[] = {
      {"walk:20000:1", 0xf8df34fe7b099f6a},      {"walk:20000:7", 0x709b9c84af1078ff},
      {"walk:20000:-3", 0x847a2f86473321c9},     {"trend:20000:1", 0x593b133722138100},
      {"trend:20000:7", 0x4d37ba9cefd8b400},     {"trend:20000:-3", 0xd51fb48b2998c260},
      {"seasonal:20000:1", 0xee94b4b504c59eec},  {"seasonal:20000:7", 0xc231eb88ea1a77c4},
      {"seasonal:20000:-3", 0xa8b316787344c826}, {"shift:20000:1", 0xc7124268dca016a8},
      {"shift:20000:7", 0x85934e76a302e8dd},     {"shift:20000:-3", 0x8a4aa54afa38ce47},
      {"jumps:20000:1", 0xcb645ae94eb8e112},     {"jumps:20000:7", 0xef97a71c0eb04332},
      {"jumps:20000:-3", 0x371f2076a2cf812a},    {"constant:20000:1", 0xaa5afe40913fc465},
      {"constant:20000:7", 0xd55e2f4affd56625},  {"constant:20000:-3", 0x0f7c882772971125},
  };
  for (const StreamCase& c : cases) {
    const GeneratorParse parse = parseGeneratorWord(c.word);
    ASSERT_EQ(parse.kind, Kind::generator) << c.word;
    // A mismatch says only that some number moved; the pinned first numbers above help to tell
    // where. Seed -3 covers the path of negative seeds.
    EXPECT_EQ(checksum(generate(parse.settings)), c.checksum) << c.word;
  }
}

}  // namespace
}  // namespace scoring
