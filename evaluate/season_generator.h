// Generators of the evaluation for monitoring data with long seasons:
// hourly readings with a daily and a weekly cycle, 5-minute readings with
// a daily one, minute readings with a daily one, and an hourly stream whose
// level shifts and whose noise then grows fourfold. Each is a slowly
// wandering level plus its seasons plus noise that carries over from one
// reading to the next (autoregressive, as load and latency do).
#ifndef EVALUATE_SEASON_GENERATOR_H_
#define EVALUATE_SEASON_GENERATOR_H_

#include <cstddef>
#include <string>
#include <vector>

#include "stream/number.h"

namespace evaluate {

// The names, and the periods each is drawn with (as adaptband's --season
// takes them).
struct SeasonGenerator {
  const char* name;
  const char* periods;
};
const std::vector<SeasonGenerator>& seasonGenerators();

// The named generator's numbers; empty for a name that is not one.
std::vector<stream::Number> seasonStream(const std::string& name, std::size_t length,
                                         stream::Number seed);

}  // namespace evaluate

#endif  // EVALUATE_SEASON_GENERATOR_H_
