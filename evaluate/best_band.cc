#include "evaluate/best_band.h"

#include <cmath>

namespace evaluate {

namespace {

constexpr double kPi = 3.141592653589793;

double normalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

double normalDensity(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2.0 * kPi); }

// E[(X - u)+] for X normal with deviation sigma.
double normalExcess(double deviation, double u) {
  const double z = u / deviation;
  return deviation * normalDensity(z) - u * (1.0 - normalCdf(z));
}

// The x in [low, high] where the increasing function f crosses target.
template <typename F>
double bisect(F f, double target, double low, double high) {
  for (int step = 0; step < 200; ++step) {
    const double middle = low / 2.0 + high / 2.0;
    if (f(middle) < target) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low / 2.0 + high / 2.0;
}

double bandScore(double u, double excess, double alpha) { return 2.0 * u + 4.0 / alpha * excess; }

}  // namespace

double normalQuantile(double p) { return bisect(normalCdf, p, -40.0, 40.0); }

double bestNormalScore(double deviation, double alpha) {
  return 4.0 * deviation / alpha * normalDensity(normalQuantile(1.0 - alpha / 2.0));
}

double bestMixtureScore(const std::vector<NormalPart>& parts, double alpha) {
  double widest = 0.0;
  for (const NormalPart& part : parts) widest = std::fmax(widest, part.deviation);
  const auto cdf = [&parts](double x) {
    double sum = 0.0;
    for (const NormalPart& part : parts) sum += part.weight * normalCdf(x / part.deviation);
    return sum;
  };
  const double u = bisect(cdf, 1.0 - alpha / 2.0, 0.0, 40.0 * widest);
  double excess = 0.0;
  for (const NormalPart& part : parts) excess += part.weight * normalExcess(part.deviation, u);
  return bandScore(u, excess, alpha);
}

double bestClippedCauchyScore(double scale, double clip, double alpha) {
  const double u = scale * std::tan(kPi * (0.5 - alpha / 2.0));
  if (u >= clip) return 2.0 * clip;
  const double s2 = scale * scale;
  // The integral of (x - u) f(x) from u to clip, f the Cauchy density, and
  // the mass held at clip, which misses by clip - u.
  const double inside = scale / (2.0 * kPi) * std::log((s2 + clip * clip) / (s2 + u * u)) -
                        u * (std::atan(clip / scale) - std::atan(u / scale)) / kPi;
  const double beyond = (clip - u) * (0.5 - std::atan(clip / scale) / kPi);
  return bandScore(u, inside + beyond, alpha);
}

}  // namespace evaluate
