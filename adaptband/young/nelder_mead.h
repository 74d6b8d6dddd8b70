// Nelder-Mead's simplex search for a minimum (Nelder and Mead, 1965, with
// the usual coefficients: reflection 1, expansion 2, contraction 1/2,
// shrink 1/2), deterministic and bounded: it stops once it has made a given
// number of evaluations (at most dimensions + 1 more: a step's), or once the simplex's values lie
// within a tolerance of each other. A value that is not finite counts as worse than any finite one.
// Fixed arrays: nothing is allocated.
#ifndef ADAPTBAND_YOUNG_NELDER_MEAD_H_
#define ADAPTBAND_YOUNG_NELDER_MEAD_H_

#include <cmath>
#include <limits>
#include <utility>

namespace adaptband {

constexpr int kMostSearchDimensions = 32;

// A point of the search: its first coordinates are used.
struct SearchPoint {
  double at[kMostSearchDimensions] = {};
  double& operator[](int i) { return at[i]; }
  double operator[](int i) const { return at[i]; }
};

struct SearchResult {
  SearchPoint x;
  double value = std::numeric_limits<double>::infinity();
  int evaluations = 0;
};

struct SearchLimits {
  int mostEvaluations = 1000;
  double tolerance = 1e-8;  // on the spread of the simplex's values, relative to the best
};

namespace nelder_mead_detail {

// A value to order by: not finite is +infinity.
inline double ordered(double value) {
  return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

}  // namespace nelder_mead_detail

// Minimises f (a callable from const SearchPoint& to double, reading only
// its first `dimensions` coordinates) from the simplex of start and start +
// step[i] along each axis i.
template <typename Function>
SearchResult nelderMead(const Function& f, const SearchPoint& start, const SearchPoint& step,
                        int dimensions, const SearchLimits& limits) {
  using nelder_mead_detail::ordered;
  const int n = dimensions;
  SearchPoint point[kMostSearchDimensions + 1];
  double value[kMostSearchDimensions + 1] = {};
  int evaluations = 0;
  auto evaluate = [&](const SearchPoint& x) {
    ++evaluations;
    return ordered(f(x));
  };
  for (int i = 0; i <= n; ++i) {
    point[i] = start;
    if (i > 0) point[i][i - 1] += step[i - 1];
    value[i] = evaluate(point[i]);
  }
  // Along the line from the centroid c through the worst point: c + k (c - worst).
  auto along = [&](const SearchPoint& c, const SearchPoint& worst, double k) {
    SearchPoint x = c;
    for (int j = 0; j < n; ++j) x[j] = c[j] + k * (c[j] - worst[j]);
    return x;
  };
  while (evaluations < limits.mostEvaluations) {
    // Order: best first (a stable insertion sort, so ties keep their order).
    for (int i = 1; i <= n; ++i) {
      for (int k = i; k > 0 && value[k] < value[k - 1]; --k) {
        std::swap(value[k], value[k - 1]);
        std::swap(point[k], point[k - 1]);
      }
    }
    const double spread = value[n] - value[0];
    if (std::isfinite(spread) && spread <= limits.tolerance * (1 + std::fabs(value[0]))) break;
    SearchPoint c;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) c[j] += point[i][j];
    }
    for (int j = 0; j < n; ++j) c[j] /= n;
    const SearchPoint reflected = along(c, point[n], 1);
    const double reflectedValue = evaluate(reflected);
    if (reflectedValue < value[0]) {
      const SearchPoint expanded = along(c, point[n], 2);
      const double expandedValue = evaluate(expanded);
      if (expandedValue < reflectedValue) {
        point[n] = expanded;
        value[n] = expandedValue;
      } else {
        point[n] = reflected;
        value[n] = reflectedValue;
      }
      continue;
    }
    if (reflectedValue < value[n - 1]) {
      point[n] = reflected;
      value[n] = reflectedValue;
      continue;
    }
    // Contract: outside if the reflection beat the worst, else inside.
    const bool outside = reflectedValue < value[n];
    const SearchPoint contracted = along(c, point[n], outside ? 0.5 : -0.5);
    const double contractedValue = evaluate(contracted);
    if (contractedValue < (outside ? reflectedValue : value[n])) {
      point[n] = contracted;
      value[n] = contractedValue;
      continue;
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 0; j < n; ++j) point[i][j] = point[0][j] + 0.5 * (point[i][j] - point[0][j]);
      value[i] = evaluate(point[i]);
    }
  }
  SearchResult result;
  int best = 0;
  for (int i = 1; i <= n; ++i) {
    if (value[i] < value[best]) best = i;
  }
  result.x = point[best];
  result.value = value[best];
  result.evaluations = evaluations;
  return result;
}

}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_NELDER_MEAD_H_
