// Seeded series for the tests of the young models: numbers drawn from an
// ETS model with normal errors (Box-Muller on std::mt19937_64, whose output
// the standard fixes), and a random walk.
#ifndef ADAPTBAND_YOUNG_TESTING_SIMULATED_H_
#define ADAPTBAND_YOUNG_TESTING_SIMULATED_H_

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "adaptband/young/ets_model.h"

namespace adaptband {
namespace testing {

class Normal {
 public:
  explicit Normal(std::uint64_t seed) : engine_(seed) {}
  double operator()() {
    const double u = (static_cast<double>(engine_() >> 11) + 0.5) * 0x1p-53;
    const double v = static_cast<double>(engine_() >> 11) * 0x1p-53;
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
  }

 private:
  std::mt19937_64 engine_;
};

// n numbers of the model from its state: y = mu + sigma z, or mu (1 + sigma z)
// for a multiplicative error, sigma = sqrt(sigma2).
inline std::vector<double> simulate(EtsModel model, int n, std::uint64_t seed) {
  Normal z(seed);
  std::vector<double> y;
  const double sigma = std::sqrt(model.sigma2);
  for (int i = 0; i < n; ++i) {
    const double mu = forecast(model);
    const double value =
        model.form.error == ErrorKind::additive ? mu + sigma * z() : mu * (1 + sigma * z());
    update(model.form, model.parameters, model.state, value);
    y.push_back(value);
  }
  return y;
}

inline std::vector<double> randomWalk(int n, double start, double step, std::uint64_t seed) {
  Normal z(seed);
  std::vector<double> y;
  double value = start;
  for (int i = 0; i < n; ++i) {
    value += step * z();
    y.push_back(value);
  }
  return y;
}

}  // namespace testing
}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_TESTING_SIMULATED_H_
