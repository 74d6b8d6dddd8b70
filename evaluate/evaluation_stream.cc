#include "evaluate/evaluation_stream.h"

#include <cmath>

#include "evaluate/best_band.h"
#include "evaluate/extra_generator.h"
#include "evaluate/season_generator.h"
#include "scoring/generator.h"
#include "scoring/stream_input.h"

namespace evaluate {

namespace {

// Deviations of the noise of bandscore's generators: the walk's steps, the
// noise around the trend's line and around the seasonal sine, the noise
// around the shifting level with its jumps, and the scale of the Cauchy
// steps of jumps with their hold.
constexpr double kWalkDeviation = 150.0;
constexpr double kTrendDeviation = 40.0;
constexpr double kSeasonalDeviation = 60.0;
constexpr double kShiftNoise = 25.0;
constexpr double kShiftJump = 2000.0;
constexpr double kShiftChance = 1.0 / 200.0;
constexpr double kJumpScale = 20.0;
constexpr double kJumpHold = 1e6;

// The best score for the regimes walk: each scored number y_t (t >= 1) is
// met by the band of its own regime's deviation.
double bestRegimesScore(std::size_t length, double alpha) {
  if (length < 2) return 0.0;
  const double calm = bestNormalScore(kCalmDeviation, alpha);
  const double storm = bestNormalScore(kStormDeviation, alpha);
  double sum = 0.0;
  for (std::size_t t = 1; t < length; ++t) {
    sum += regimeDeviation(t) == kCalmDeviation ? calm : storm;
  }
  return sum / static_cast<double>(length - 1);
}

// The best score of one of bandscore's generators, for the oracle that knows
// the line, the sine or the level; nullopt for constant (0, no ratio).
std::optional<double> bestBandscoreScore(const std::string& name, double alpha) {
  if (name == "walk") return bestNormalScore(kWalkDeviation, alpha);
  if (name == "trend") return bestNormalScore(kTrendDeviation, alpha);
  if (name == "seasonal") return bestNormalScore(kSeasonalDeviation, alpha);
  if (name == "shift") {
    const double jumpDeviation = std::sqrt(kShiftJump * kShiftJump + kShiftNoise * kShiftNoise);
    return bestMixtureScore({{1.0 - kShiftChance, kShiftNoise}, {kShiftChance, jumpDeviation}},
                            alpha);
  }
  if (name == "jumps") return bestClippedCauchyScore(kJumpScale, kJumpHold, alpha);
  return std::nullopt;
}

}  // namespace

const std::vector<std::string>& generatorNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = {"walk",  "trend",    "seasonal", "shift",
                                    "jumps", "constant", "regimes",  "alternation"};
    for (const SeasonGenerator& generator : seasonGenerators()) all.push_back(generator.name);
    return all;
  }();
  return names;
}

std::optional<EvaluationStream> generatedStream(const std::string& name, std::size_t length,
                                                stream::Number seed, double alpha) {
  EvaluationStream result;
  result.name = name;
  if (name == "regimes") {
    result.nbrs = regimes(length, seed);
    result.bestScore = bestRegimesScore(length, alpha);
    return result;
  }
  for (const SeasonGenerator& generator : seasonGenerators()) {
    if (name == generator.name) {
      result.nbrs = seasonStream(name, length, seed);
      return result;
    }
  }
  if (name == "alternation") {
    result.nbrs = alternation(length, seed);
    result.bestScore = bestNormalScore(kAlternationDeviation, alpha);
    return result;
  }
  const scoring::GeneratorParse parse =
      scoring::parseGeneratorWord(name + ":" + std::to_string(length) + ":" + std::to_string(seed));
  if (parse.kind != scoring::GeneratorParse::Kind::generator) return std::nullopt;
  result.nbrs = scoring::generate(parse.settings);
  result.bestScore = bestBandscoreScore(name, alpha);
  if (name == "jumps") {
    result.bestNote =
        "its expected score is carried by rare steps near the hold of 10^6, so one run of a few "
        "thousand numbers mostly scores well below it: the ratio says little";
  }
  return result;
}

const std::vector<RealSeries>& realSeries() {
  static const std::vector<RealSeries> series = {
      {"co2", "weekly CO2 at Mauna Loa, 1958-2001, ppm x 10"},
      {"sunspots", "yearly sunspot number, 1700-2008, x 10"},
      {"nile", "yearly Nile flow at Aswan, 1871-1970, 10^8 m^3"},
      {"elnino", "monthly Nino 1+2 sea temperature, 1950-2010, degrees C x 100"},
      {"unemployment", "quarterly US unemployment rate, 1959-2009, percent x 10"},
  };
  return series;
}

std::string realSeriesPath(const RealSeries& series, const std::string& folder) {
  return folder + "/" + series.name + ".txt";
}

RealLoad loadRealSeries(const RealSeries& series, const std::string& folder) {
  RealLoad load;
  load.stream.name = series.name;
  const scoring::StreamRead read = scoring::readStreamFile(realSeriesPath(series, folder));
  load.stream.nbrs = read.nbrs;
  load.error = read.error;
  return load;
}

}  // namespace evaluate
