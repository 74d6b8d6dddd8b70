/*
 * Checks the table of streams: which names exist, that each yields the asked length, which have a
 * known best score, and that the shipped series read in full. Expected scores are fixed figures at
 * alpha 0.1, so a change to a generator's deviation constant in the evaluation code shows up here.
 * The real series are read from the folder given by EVALUATE_EXAMPLES.
 */
#include "evaluate/evaluation_stream.h"

#include <gtest/gtest.h>

#include "scoring/generator.h"

namespace evaluate {
namespace {

TEST(EvaluationStream, GeneratorsAreBandscoresAndSixMore) {
  const std::vector<std::string>& names = generatorNames();
  ASSERT_EQ(names.size(), 12u);
  for (std::size_t i = 0; i < 6; ++i) {
    // A word with a length and no seed must parse too.
    EXPECT_EQ(scoring::parseGeneratorWord(names[i] + ":5").kind,
              scoring::GeneratorParse::Kind::generator)
        << names[i];
  }
  EXPECT_EQ(names[6], "regimes");
  EXPECT_EQ(names[7], "alternation");
  EXPECT_EQ(names[8], "hourly");
  EXPECT_EQ(names[11], "shiftstorm");
  for (const std::string& name : names) {
    const std::optional<EvaluationStream> stream = generatedStream(name, 50, 4, 0.1);
    ASSERT_TRUE(stream) << name;
    EXPECT_EQ(stream->name, name);
    EXPECT_EQ(stream->nbrs.size(), 50u);
  }
  EXPECT_FALSE(generatedStream("nosuch", 50, 4, 0.1));
}

TEST(EvaluationStream, BandscoreGeneratorsGiveBandscoresNumbers) {
  const scoring::GeneratorParse parse = scoring::parseGeneratorWord("seasonal:300:9");
  ASSERT_EQ(parse.kind, scoring::GeneratorParse::Kind::generator);
  EXPECT_EQ(generatedStream("seasonal", 300, 9, 0.1)->nbrs, scoring::generate(parse.settings));
}

struct BestCase {
  const char* name;
  double best;  // at alpha 0.1; 0 for none
};

TEST(EvaluationStream, BestScoresWhereTheLawIsKnown) {
  const BestCase cases[] = {
      {"walk", 618.81},        {"trend", 165.02}, {"seasonal", 247.53},
      {"alternation", 206.27}, {"constant", 0.0},
  };
  for (const BestCase& c : cases) {
    const std::optional<double> best = generatedStream(c.name, 100, 1, 0.1)->bestScore;
    // A 0 in the table means that no best score is given at all, not a score of zero.
    if (c.best == 0.0) {
      EXPECT_FALSE(best) << c.name;
    } else {
      ASSERT_TRUE(best) << c.name;
      // Each figure is 4.1254255 times the deviation, as 40 * 4.1254255 = 165.02 for trend; the
      // tolerance covers rounding to two decimals.
      EXPECT_NEAR(*best, c.best, 0.01) << c.name;
    }
  }
  // Regimes: half the scored numbers calm (20), half stormy (400), at 2001
  // numbers; (4/alpha) phi(1.6449) = 4.1254255 a unit of deviation.
  EXPECT_NEAR(*generatedStream("regimes", 2001, 1, 0.1)->bestScore, 4.1254255 * 210.0, 0.01);
}

TEST(EvaluationStream, ShippedRealSeriesRead) {
  // In the order of realSeries(), since the loop pairs them by index.
  const std::size_t lengths[] = {2225, 309, 100, 732, 203};
  ASSERT_EQ(realSeries().size(), 5u);
  for (std::size_t i = 0; i < realSeries().size(); ++i) {
    const RealLoad load = loadRealSeries(realSeries()[i], EVALUATE_EXAMPLES);
    EXPECT_EQ(load.error, "") << realSeries()[i].name;
    EXPECT_EQ(load.stream.nbrs.size(), lengths[i]) << realSeries()[i].name;
  }
  const RealLoad missing = loadRealSeries(realSeries()[0], "/nonexistent");
  // The error must name the path tried, folder and file name included.
  EXPECT_NE(missing.error.find("/nonexistent/co2.txt"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace evaluate
