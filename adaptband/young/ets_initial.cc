#include "adaptband/young/ets_initial.h"

#include <algorithm>

namespace adaptband {

namespace {

// The centred moving average of one period at t, whose window must lie in
// y: for an even period the ends weigh a half (a 2 x m average).
double centredAverage(const double* y, int t, int m) {
  const int half = m / 2;
  double sum = 0;
  if (m % 2 == 1) {
    for (int j = -half; j <= half; ++j) sum += y[t + j];
  } else {
    sum = 0.5 * (y[t - half] + y[t + half]);
    for (int j = -half + 1; j < half; ++j) sum += y[t + j];
  }
  return sum / m;
}

// The seasons of the first whole cycles, additive (summing to 0) or
// multiplicative (averaging 1), into season[0..m-1], season[p] being that
// of the numbers y[p], y[p + m], ...
void decompose(const double* y, int n, int m, bool multiplicative, double* season) {
  const int cycles = std::min(kInitialCycles, n / m);
  const int length = cycles * m;
  const int half = m / 2;
  double sum[kLongestEtsPeriod] = {};
  int count[kLongestEtsPeriod] = {};
  bool ratios = multiplicative;
  for (int t = half; t + half < length; ++t) {
    if (centredAverage(y, t, m) <= 0) ratios = false;
  }
  for (int t = half; t + half < length; ++t) {
    const double average = centredAverage(y, t, m);
    sum[t % m] += ratios ? y[t] / average : y[t] - average;
    ++count[t % m];
  }
  double mean = 0;
  for (int p = 0; p < m; ++p) {
    season[p] = count[p] > 0 ? sum[p] / count[p] : (ratios ? 1 : 0);
    mean += season[p] / m;
  }
  for (int p = 0; p < m; ++p) {
    if (ratios) {
      season[p] /= mean;
    } else {
      season[p] -= mean;
    }
  }
  if (multiplicative && !ratios) {
    // Additive seasons as ratios to the mean level of the cycles.
    double level = 0;
    for (int t = 0; t < length; ++t) level += y[t] / length;
    for (int p = 0; p < m; ++p) {
      season[p] = level > 0 ? std::max(0.01, 1 + season[p] / level) : 1;
    }
  }
}

}  // namespace

EtsState initialState(const EtsForm& form, const double* y, int n) {
  EtsState state;
  const bool seasonal = form.season != SeasonKind::none;
  const bool multiplicative = form.season == SeasonKind::multiplicative;
  const int m = seasonal ? form.period : 1;
  if (seasonal) decompose(y, n, m, multiplicative, state.season);
  const int lineNumbers = std::min(n, std::max(kInitialLineNumbers, 2 * m));
  // The numbers without their season, and the line through them at t = 1, 2, ...
  double sumT = 0, sumY = 0, sumTT = 0, sumTY = 0;
  for (int i = 0; i < lineNumbers; ++i) {
    const double s = seasonal ? state.season[i % m] : 0;
    const double adjusted = !seasonal ? y[i] : multiplicative ? y[i] / s : y[i] - s;
    const double t = i + 1;
    sumT += t;
    sumY += adjusted;
    sumTT += t * t;
    sumTY += t * adjusted;
  }
  const double k = lineNumbers;
  const double mean = sumY / k;
  if (form.trend == TrendKind::none || lineNumbers < 2) {
    state.level = mean;
    return state;
  }
  const double meanT = sumT / k;
  const double slope = (sumTY - k * meanT * mean) / (sumTT - k * meanT * meanT);
  state.level = mean - slope * meanT;
  state.trend = slope;
  return state;
}

}  // namespace adaptband
