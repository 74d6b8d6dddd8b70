// Bands as text, for test failure messages.
#ifndef PREDICTORS_TESTING_BANDS_H_
#define PREDICTORS_TESTING_BANDS_H_

#include <string>
#include <vector>

#include "stream/band.h"

namespace testing_support {

// "(lower, upper) (lower, upper) ..."
inline std::string describe(const std::vector<stream::Band>& bands) {
  std::string text;
  for (const stream::Band& band : bands) {
    text += "(" + std::to_string(band.lower) + ", " + std::to_string(band.upper) + ") ";
  }
  return text;
}

}  // namespace testing_support

#endif  // PREDICTORS_TESTING_BANDS_H_
