#include "evaluate/season_generator.h"

#include <cmath>
#include <cstdint>

#include "evaluate/whole_band.h"
#include "exact/pi.h"
#include "scoring/random_source.h"

namespace evaluate {
namespace {

struct Shape {
  double level;
  double wander;     // deviation of the level's step
  double daily;      // amplitude of the daily cycle
  double dayLength;  // in readings
  double weekly;     // amplitude of the weekly cycle (0: none)
  double weekend;    // the drop on the two last days of a week
  double noise;      // deviation of the noise's innovations
  double carry;      // the share of the last noise that carries over
};

constexpr Shape kHourly{5000, 4, 800, 24, 400, 600, 60, 0.6};
constexpr Shape kFiveMinutes{2000, 1, 500, 288, 0, 0, 25, 0.7};
constexpr Shape kMinutes{1000, 0.3, 300, 1440, 0, 0, 12, 0.8};
constexpr Shape kShift{3000, 0, 500, 24, 0, 0, 30, 0.5};

// The daily cycle: a peak in the afternoon and a smaller one in the
// morning (two harmonics); x in days.
double dayCycle(double x) {
  return std::sin(2 * exact::kPi * x) + 0.4 * std::sin(4 * exact::kPi * x + 1);
}

std::vector<stream::Number> draw(const Shape& shape, std::size_t length, stream::Number seed,
                                 std::uint64_t salt, bool shiftThenStorm) {
  scoring::RandomSource random(static_cast<std::uint64_t>(seed) ^ salt);
  std::vector<stream::Number> nbrs;
  nbrs.reserve(length);
  double level = shape.level;
  double noise = 0;
  for (std::size_t t = 0; t < length; ++t) {
    const double day = static_cast<double>(t) / shape.dayLength;
    double value = level + shape.daily * dayCycle(day);
    if (shape.weekly != 0) {
      const double week = day / 7;
      value += shape.weekly * std::sin(2 * exact::kPi * week);
      const double dayOfWeek = std::fmod(day, 7);
      if (dayOfWeek >= 5) value -= shape.weekend;
    }
    double deviation = shape.noise;
    if (shiftThenStorm) {
      if (t >= 2 * length / 5) value += 1500;   // the level shifts
      if (t >= 3 * length / 5) deviation *= 4;  // then the noise grows
    }
    noise = shape.carry * noise + deviation * random.normal();
    level += shape.wander * random.normal();
    nbrs.push_back(floorToNumber(value + noise + 0.5));
  }
  return nbrs;
}

}  // namespace

const std::vector<SeasonGenerator>& seasonGenerators() {
  static const std::vector<SeasonGenerator> generators = {
      {"hourly", "24,168"},
      {"fivemin", "288"},
      {"minute", "1440"},
      {"shiftstorm", "24"},
  };
  return generators;
}

std::vector<stream::Number> seasonStream(const std::string& name, std::size_t length,
                                         stream::Number seed) {
  if (name == "hourly") return draw(kHourly, length, seed, 0x94d049bb133111ebu, false);
  if (name == "fivemin") return draw(kFiveMinutes, length, seed, 0x2545f4914f6cdd1du, false);
  if (name == "minute") return draw(kMinutes, length, seed, 0x9e3779b97f4a7c13u, false);
  if (name == "shiftstorm") return draw(kShift, length, seed, 0xd1b54a32d192ed03u, true);
  return {};
}

}  // namespace evaluate
