/*
 * Turns a coverage into its alpha by a round trip through decimal text.
 */
#include "evaluate/level.h"

#include <cstdio>
#include <cstdlib>

namespace evaluate {

double alphaFor(double coverage) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", 1.0 - coverage);
  return std::strtod(text, nullptr);
}

}  // namespace evaluate
