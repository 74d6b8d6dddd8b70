#include "evaluate/reference_method.h"

#include <gtest/gtest.h>

#include <vector>

namespace evaluate {
namespace {

using stream::Band;

const ReferenceMethod& method(const std::string& name) {
  for (const ReferenceMethod& m : referenceMethods()) {
    if (m.name == name) return m;
  }
  ADD_FAILURE() << "no method " << name;
  return referenceMethods().front();
}

TEST(ReferenceMethod, SixMethodsEachRuleOnEachCenter) {
  ASSERT_EQ(referenceMethods().size(), 6u);
  for (CalibrationKind calibration : {CalibrationKind::aci, CalibrationKind::quantileTracking,
                                      CalibrationKind::residualQuantiles}) {
    for (CenterKind center : {CenterKind::lastValue, CenterKind::holt}) {
      int found = 0;
      for (const ReferenceMethod& m : referenceMethods()) {
        found += m.calibration == calibration && m.center == center;
      }
      EXPECT_EQ(found, 1);
    }
  }
}

// Bands over a short stream, worked by hand.
struct RunCase {
  const char* method;
  double coverage;
  std::vector<stream::Number> nbrs;
  std::vector<Band> bands;
};

TEST(ReferenceMethod, BandsWorkedByHand) {
  const RunCase cases[] = {
      // Residuals against the last value: 10, 10, then -5. At P = 0.5 the
      // band is center + [Q_0.25, Q_0.75]: [20, 20], [30, 30], then of
      // {-5, 10, 10} ranks 1 and 3: 15 + [-5, 10].
      {"residual-last", 0.5, {0, 10, 20, 15}, {{0, 0}, {20, 20}, {30, 30}, {10, 25}}},
      // ACI at P = 0.5, gamma 0.005: the first band has no score (radius 0);
      // then |10 - 0| = 10 missed, alpha_t = 0.4975, rank ceil(2 * 0.5025) =
      // 2 > 1: the largest, 10; then |12 - 10| = 2 held, alpha_t = 0.5,
      // rank ceil(3 * 0.5) = 2 of {2, 10}: 10.
      {"aci-last", 0.5, {0, 10, 12}, {{0, 0}, {0, 20}, {2, 22}}},
      // Quantile tracking at P = 0.9: |10 - 0| = 10 missed but one score
      // gives step 0; then |30 - 10| = 20 missed, step 0.1 * 10 = 1, q = 0.9.
      {"tracking-last", 0.9, {0, 10, 30}, {{0, 0}, {10, 10}, {29, 31}}},
      // Holt's forecast 15.5 after 10, 20: residuals 10 (against 10), then
      // a band 15.5 + [10, 10] rounded outward to [25, 26].
      {"residual-holt", 0.5, {10, 20}, {{10, 10}, {25, 26}}},
      // A constant stream: every residual 0, every band the number itself.
      {"aci-holt", 0.9, {-4, -4, -4, -4}, {{-4, -4}, {-4, -4}, {-4, -4}, {-4, -4}}},
  };
  for (const RunCase& c : cases) {
    const std::vector<Band> bands = runReference(method(c.method), c.nbrs, c.coverage);
    ASSERT_EQ(bands.size(), c.bands.size()) << c.method;
    for (std::size_t t = 0; t < bands.size(); ++t) {
      EXPECT_EQ(bands[t], c.bands[t])
          << c.method << " band " << t << ": " << bands[t].lower << " " << bands[t].upper;
    }
  }
}

TEST(ReferenceMethod, ExtremeNumbersGiveOrderedBands) {
  const std::vector<stream::Number> nbrs = {stream::kNumberMax, stream::kNumberMin, 0,
                                            stream::kNumberMax, stream::kNumberMax, -1};
  for (const ReferenceMethod& m : referenceMethods()) {
    const std::vector<Band> bands = runReference(m, nbrs, 0.9);
    ASSERT_EQ(bands.size(), nbrs.size());
    for (const Band& band : bands) EXPECT_LE(band.lower, band.upper) << m.name;
  }
}

}  // namespace
}  // namespace evaluate
