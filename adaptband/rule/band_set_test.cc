#include "adaptband/rule/band_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "adaptband/rule/mixture.h"

namespace adaptband {
namespace {

constexpr double kWeights[kSetBands] = {1.0 / 512, 1.0 / 16, 1.0 / 4, 1, 1.0 / 64, 1.0 / 8};
constexpr double kCaps[kSetBands] = {8, 16, 2, 16, 8, 4};

// Feeds one stream of differences, each band with its own wandering center,
// to the set and to as many ExpertBands, and checks that every quantity and
// every interval score agrees bit for bit after every number.
void expectSameAsExpertBands(double halfMiscoverage, const double* dys, int count,
                             std::uint64_t seed) {
  BandSet set = makeBandSet(halfMiscoverage, kWeights, kCaps);
  ExpertBand bands[kSetBands];
  for (int i = 0; i < kSetBands; ++i) {
    bands[i] = makeExpertBand(halfMiscoverage, kWeights[i], kCaps[i]);
  }
  std::mt19937_64 random(seed);
  std::normal_distribution<double> wander(0, 5);
  double center[kSetBands] = {};
  for (int t = 0; t < count; ++t) {
    for (double& c : center) c = 0.9 * c + wander(random);
    for (int i = 0; i < kSetBands; ++i) set.center[i] = center[i];
    answerOffsets(set);
    const double alpha = 2 * halfMiscoverage;
    for (int i = 0; i < kSetBands; ++i) {
      const Offsets o = offsets(bands[i], center[i]);
      ASSERT_EQ(set.lower[i], o.lower) << "band " << i << " at " << t;
      ASSERT_EQ(set.upper[i], o.upper) << "band " << i << " at " << t;
      ASSERT_EQ(isJump(set, i, dys[t]), isJump(bands[i], center[i], dys[t]))
          << "band " << i << " at " << t;
    }
    double scores[kSetBands];
    update(set, dys[t], halfMiscoverage, 2 / alpha, scores);
    for (int i = 0; i < kSetBands; ++i) {
      const Offsets o = offsets(bands[i], center[i]);
      ASSERT_EQ(scores[i], intervalScore(o.lower, o.upper, dys[t], alpha))
          << "band " << i << " at " << t;
      update(bands[i], center[i], dys[t], halfMiscoverage);
      ASSERT_EQ(set.scale[i], bands[i].scale.mean) << "band " << i << " at " << t;
      ASSERT_EQ(set.lowerQuantile[i], bands[i].lowerQuantile) << "band " << i << " at " << t;
      ASSERT_EQ(set.upperQuantile[i], bands[i].upperQuantile) << "band " << i << " at " << t;
    }
  }
}

TEST(BandSet, MovesAsExpertBandsOnRandomStreams) {
  std::mt19937_64 random(7);
  std::student_t_distribution<double> heavy(2);
  std::vector<double> dys(3000);
  for (double& dy : dys) dy = std::round(100 * heavy(random));
  for (double halfMiscoverage : {0.25, 0.05, 0.005}) {
    expectSameAsExpertBands(halfMiscoverage, dys.data(), static_cast<int>(dys.size()), 11);
  }
}

TEST(BandSet, MovesAsExpertBandsOnHostileStreams) {
  std::vector<double> dys;
  for (int t = 0; t < 600; ++t) dys.push_back(0);  // constant: scales close to 0
  for (int t = 0; t < 100; ++t) dys.push_back(t % 2 == 0 ? 0x1p63 : -0x1p63);
  for (int t = 0; t < 100; ++t) dys.push_back(t == 50 ? 1e15 : 1);
  for (int t = 0; t < 100; ++t) dys.push_back(0x1p64 * (t % 3 == 0 ? 1 : -1));
  expectSameAsExpertBands(0.05, dys.data(), static_cast<int>(dys.size()), 3);
}

// A band in units of u keeps the scale a band of unit 1 keeps on errors
// divided by u, and answers that many of its units: its widths and its
// divisor are u times as large. (u a power of 2, so that every product and
// quotient is exact; errors of several units, so that no scale meets the
// cap's floor of 1, which is one unit of the stream, not one of the band.
// The quantiles are not compared: the half unit a side's miss allows is
// one of the stream's.)
TEST(BandSet, ARelativeBandMovesAsOneOnTheErrorsInItsUnit) {
  BandSet inUnits = makeBandSet(0.05, kWeights, kCaps);
  BandSet plain = makeBandSet(0.05, kWeights, kCaps);
  constexpr double u = 64;
  for (double& unit : inUnits.unit) unit = u;
  std::mt19937_64 random(5);
  std::normal_distribution<double> error(0, 100);
  for (int t = 0; t < 2000; ++t) {
    const double size = 10 + std::fabs(error(random));
    const double dy = std::round(u * (t % 2 == 0 ? size : -size));
    for (int i = 0; i < kSetBands; ++i) inUnits.center[i] = u * (plain.center[i] = 0.5 * i);
    answerOffsets(inUnits);
    for (int i = 0; i < kSetBands; ++i) {
      const double width = u * inUnits.scale[i];
      ASSERT_EQ(inUnits.lower[i], inUnits.center[i] - inUnits.lowerQuantile[i] * width) << i;
      ASSERT_EQ(inUnits.upper[i], inUnits.center[i] + inUnits.upperQuantile[i] * width) << i;
    }
    answerOffsets(plain);
    double scores[kSetBands];
    update(inUnits, dy, 0.05, 20, scores);
    update(plain, dy / u, 0.05, 20, scores);
    for (int i = 0; i < kSetBands; ++i) {
      ASSERT_EQ(inUnits.scale[i], plain.scale[i]) << "band " << i << " at " << t;
    }
  }
  EXPECT_EQ(leastDivisor(inUnits), u * leastDivisor(plain));
}

TEST(BandSet, LeastDivisorIsAtLeastOne) {
  BandSet set = makeBandSet(0.05, kWeights, kCaps);
  EXPECT_EQ(leastDivisor(set), 1);
  for (int i = 0; i < kSetBands; ++i) set.scale[i] = 100 - i;
  EXPECT_EQ(leastDivisor(set), 100 - (kSetBands - 1));
  set.scale[kSetBands - 2] = 0.5;
  EXPECT_EQ(leastDivisor(set), 1);
}

// Scales warm at 10 start again: from none, the next error (an error of 20
// from a center at 0) sets each; held as 64 errors, it moves a scale that
// weighs it less than its own weight by 1/65 of the way (the steady one,
// 1/512), and the others by their own weight.
TEST(BandSet, RestartedScalesCountWhatTheyHeldAsErrors) {
  for (const double heldAs : {0.0, 64.0}) {
    BandSet set = makeBandSet(0.05, kWeights, kCaps);
    double scores[kSetBands];
    for (int t = 0; t < 2000; ++t) {
      update(set, t % 2 ? 10 : -10, 0.05, 20, scores);
      answerOffsets(set);
    }
    ASSERT_TRUE(set.warm);
    for (int i = 0; i < kSetBands; ++i) ASSERT_NEAR(set.scale[i], 10, 1e-9) << "band " << i;
    restartScales(set, heldAs);
    update(set, 20, 0.05, 20, scores);
    for (int i = 0; i < kSetBands; ++i) {
      const double weight = heldAs == 0 ? 1 : std::max(kWeights[i], 1 / (heldAs + 1));
      EXPECT_NEAR(set.scale[i], 10 + weight * 10, 1e-9) << "held as " << heldAs << ", band " << i;
    }
    EXPECT_FALSE(set.warm);
  }
}

}  // namespace
}  // namespace adaptband
