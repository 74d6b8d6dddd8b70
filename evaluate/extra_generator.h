// Two stream generators of the evaluation beyond bandscore's: volatility
// that switches between regimes, and a level that alternates.
#ifndef EVALUATE_EXTRA_GENERATOR_H_
#define EVALUATE_EXTRA_GENERATOR_H_

#include <cstddef>
#include <vector>

#include "stream/number.h"

namespace evaluate {

constexpr std::size_t kRegimeLength = 1000;
constexpr double kCalmDeviation = 20.0;
constexpr double kStormDeviation = 400.0;

constexpr double kAlternationLow = 1000.0;
constexpr double kAlternationHigh = 3000.0;
constexpr double kAlternationDeviation = 50.0;

// The step deviation of the walk at position t: calm for the first
// kRegimeLength numbers, stormy for the next, and so on.
double regimeDeviation(std::size_t t);

// A walk from 0 whose steps have deviation kCalmDeviation and
// kStormDeviation in turn, every kRegimeLength numbers.
std::vector<stream::Number> regimes(std::size_t length, stream::Number seed);

// kAlternationLow at even positions, kAlternationHigh at odd ones, with
// normal noise of deviation kAlternationDeviation.
std::vector<stream::Number> alternation(std::size_t length, stream::Number seed);

}  // namespace evaluate

#endif  // EVALUATE_EXTRA_GENERATOR_H_
