// The streams of the evaluation: bandscore's six generators, the two of the
// evaluation's own, and the real series shipped under examples/.
#ifndef EVALUATE_EVALUATION_STREAM_H_
#define EVALUATE_EVALUATION_STREAM_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stream/number.h"

namespace evaluate {

struct EvaluationStream {
  std::string name;
  std::vector<stream::Number> nbrs;
  // The expected interval score of the best band, when the law of the
  // stream is known.
  std::optional<double> bestScore;
  std::string bestNote;  // what the best score means here, when it needs saying
};

// The generator names, bandscore's six first (made by bandscore), then
// regimes and alternation, then the long seasons of season_generator.h.
const std::vector<std::string>& generatorNames();

// The named generator's numbers at length and seed, with the best band's
// score at level alpha; nullopt for a name that is not a generator.
std::optional<EvaluationStream> generatedStream(const std::string& name, std::size_t length,
                                                stream::Number seed, double alpha);

struct RealSeries {
  const char* name;  // also the file: NAME.txt
  const char* what;
};

const std::vector<RealSeries>& realSeries();

struct RealLoad {
  EvaluationStream stream;
  std::string error;  // empty when the file read cleanly
};

// The file of a series in folder: folder/NAME.txt.
std::string realSeriesPath(const RealSeries& series, const std::string& folder);

// The series read from folder/NAME.txt.
RealLoad loadRealSeries(const RealSeries& series, const std::string& folder);

}  // namespace evaluate

#endif  // EVALUATE_EVALUATION_STREAM_H_
