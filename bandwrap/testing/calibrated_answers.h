// The answer lines bandwrap must write for a child's raw bands: its
// calibrator fed the raw bands and numbers in the order of the exchange.
#ifndef BANDWRAP_TESTING_CALIBRATED_ANSWERS_H_
#define BANDWRAP_TESTING_CALIBRATED_ANSWERS_H_

#include <string>
#include <vector>

#include "bandwrap/calibration.h"
#include "stream/answer.h"
#include "stream/band.h"

namespace testing_support {

// raws[t] is the child's band for nbrs[t]; nbrs may hold one number more.
inline std::string calibratedAnswers(double coverage, const std::vector<stream::Band>& raws,
                                     const std::vector<stream::Number>& nbrs) {
  conformal::BandCalibrator calibrator = *bandwrap::makeCalibrator(coverage);
  std::string text;
  for (std::size_t t = 0; t < raws.size(); ++t) {
    if (t > 0) calibrator.observe(raws[t - 1], nbrs[t]);
    const stream::Band band = calibrator.calibratedBand(raws[t]);
    char answer[stream::kAnswerCapacity];
    text.append(answer, stream::formatAnswer(band.lower, band.upper, answer));
  }
  return text;
}

}  // namespace testing_support

#endif  // BANDWRAP_TESTING_CALIBRATED_ANSWERS_H_
