// The tuned constants of adaptband's numeric pieces, in one place. Chosen
// by the mean interval scores of `make evaluate` over its seeded streams and
// the real series of examples/.
#ifndef ADAPTBAND_NUMERIC_CONFIG_H_
#define ADAPTBAND_NUMERIC_CONFIG_H_

namespace adaptband {
namespace config {

// A RunningScale's weight on the newest magnitude, unless its owner gives one.
constexpr double kScaleWeight = 1.0 / 32;
// The cap on a magnitude entering a RunningScale, in means, unless given.
constexpr double kScaleCap = 16;
// A scale below this is no distance between whole numbers: it is taken as
// 0, so that bands around exact forecasts close to width 0.
constexpr double kScaleFloor = 1.0 / 64;

}  // namespace config
}  // namespace adaptband

#endif  // ADAPTBAND_NUMERIC_CONFIG_H_
