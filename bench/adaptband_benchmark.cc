// Per-number cost of adaptband's rule, without the line protocol: the walk
// of the benchmark's stream, a seasonal stream (whose period finder and
// seasonal center do their full work) and numbers over the whole 64-bit
// range, each after a warm-up so that the steady state is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "adaptband/rule/adaptive_band.h"
#include "exact/pi.h"

namespace {

using stream::Number;

constexpr int kNumbers = 1 << 16;

std::vector<Number> walk() {
  std::mt19937_64 random(1);
  std::uniform_int_distribution<Number> step(-1000, 1000);
  std::vector<Number> numbers;
  Number y = 0;
  for (int index = 0; index < kNumbers; ++index) numbers.push_back(y += step(random));
  return numbers;
}

std::vector<Number> seasonal() {
  std::mt19937_64 random(2);
  std::normal_distribution<double> noise(0, 100);
  std::vector<Number> numbers;
  for (int index = 0; index < kNumbers; ++index) {
    const double season = 1000 * std::sin(2 * exact::kPi * index / 12);
    numbers.push_back(static_cast<Number>(std::lround(season + noise(random))));
  }
  return numbers;
}

std::vector<Number> wholeRange() {
  std::mt19937_64 random(3);
  std::vector<Number> numbers;
  for (int index = 0; index < kNumbers; ++index) numbers.push_back(static_cast<Number>(random()));
  return numbers;
}

// The stream is replayed in a loop: its last number to its first is one
// jump among 65536 numbers.
void timeRule(benchmark::State& state, const std::vector<Number>& numbers) {
  adaptband::AdaptiveBand predictor = adaptband::makeAdaptiveBand(0.9, std::nullopt).value();
  for (Number y : numbers) benchmark::DoNotOptimize(adaptband::nextBand(predictor, y));
  std::size_t index = 0;
  for (auto _ : state) {
    stream::Band band = adaptband::nextBand(predictor, numbers[index]);
    benchmark::DoNotOptimize(band);
    index = (index + 1) % numbers.size();
  }
}

void walkNumber(benchmark::State& state) { timeRule(state, walk()); }
void seasonalNumber(benchmark::State& state) { timeRule(state, seasonal()); }
void wholeRangeNumber(benchmark::State& state) { timeRule(state, wholeRange()); }

BENCHMARK(walkNumber);
BENCHMARK(seasonalNumber);
BENCHMARK(wholeRangeNumber);

}  // namespace

BENCHMARK_MAIN();
