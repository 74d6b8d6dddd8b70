// Per-line cost of the statistics of pearsight and slopecast.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "exact/ten_decimals.h"
#include "predictors/pearsight_band.h"
#include "predictors/slopecast_band.h"

namespace {

using stream::Number;

// 4096 numbers, moderate (below 2^20) or spread over the whole 64-bit range.
std::vector<Number> numbers(bool huge) {
  std::mt19937_64 random(1);
  std::vector<Number> nbrs;
  for (int index = 0; index < 4096; ++index) {
    nbrs.push_back(static_cast<Number>(random()) >> (huge ? 0 : 44));
  }
  return nbrs;
}

// range(0): 1 for numbers over the whole range; range(1): numbers added
// before timing starts, to time lines late in a long run.
template <typename Sums, stream::Band (*band)(Sums&, Number), void (*add)(Sums&, Number)>
void timeBand(benchmark::State& state) {
  std::vector<Number> nbrs = numbers(state.range(0) != 0);
  Sums sums;
  for (std::int64_t index = 0; index < state.range(1); ++index) {
    add(sums, nbrs[static_cast<std::size_t>(index) % nbrs.size()]);
  }
  std::size_t index = 0;
  for (auto _ : state) {
    stream::Band answer = band(sums, nbrs[index++ % nbrs.size()]);
    benchmark::DoNotOptimize(answer);
  }
}

void pearsightLine(benchmark::State& state) {
  timeBand<pearsight::PearsonSums, pearsight::pearsightBand, pearsight::addNumber>(state);
}
void slopecastLine(benchmark::State& state) {
  timeBand<slopecast::RegressionSums, slopecast::slopecastBand, slopecast::addNumber>(state);
}

void roundToTenDecimals(benchmark::State& state) {
  std::mt19937_64 random(2);
  std::vector<double> values;
  for (int index = 0; index < 4096; ++index) {
    values.push_back(static_cast<double>(random() >> 11) * 0x1p-52 - 1.0);
  }
  std::size_t index = 0;
  for (auto _ : state) {
    double rounded = exact::roundToTenDecimals(values[index++ % values.size()]);
    benchmark::DoNotOptimize(rounded);
  }
}

BENCHMARK(pearsightLine)->Args({0, 0})->Args({1, 0})->Args({0, 10000000})->Args({1, 10000000});
BENCHMARK(slopecastLine)->Args({0, 0})->Args({1, 0})->Args({0, 10000000})->Args({1, 10000000});
BENCHMARK(roundToTenDecimals);

}  // namespace

BENCHMARK_MAIN();
