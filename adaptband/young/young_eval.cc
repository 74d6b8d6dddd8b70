// young_eval: runs YoungModels one step ahead on each M3 series of the
// evaluation corpus, as the corpus scores R's models: the band after number
// t is for t + 1, scored on numbers r0 + 1..n with r0 = max(30, 2 x the
// period); lower bound rounded down, upper up. Prints, by group (monthly,
// quarterly, other), the geometric mean over series of its mean interval
// score over the best of R's ets, auto.arima and stlm on the series, and
// over ets alone, and its coverage, at P = 0.9 and 0.8.
//   young_eval CORPUS_FOLDER [MEMBERS]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adaptband/young/young_models.h"

namespace {

using adaptband::YoungModels;

struct Series {
  std::string id;
  int period = 1;
  std::vector<double> numbers;
};

// The models' scores of a series at one P.
struct Reference {
  double ets = NAN, best = NAN;
  int r0 = 0;
};

struct Tally {
  int series = 0;
  double logBest = 0, logEts = 0;
  int atOrBelowBest = 0;
  long inside = 0, scored = 0;
};

constexpr double kLevels[2] = {0.9, 0.8};

std::vector<Series> readSeries(const std::string& path) {
  std::vector<Series> all;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Series s;
    std::string periods, decimals, numbers;
    std::getline(fields, s.id, '\t');
    std::getline(fields, periods, '\t');
    std::getline(fields, decimals, '\t');
    std::getline(fields, numbers, '\t');
    s.period = periods == "-" ? 1 : std::atoi(periods.c_str());
    std::istringstream values(numbers);
    double y = 0;
    while (values >> y) s.numbers.push_back(y);
    all.push_back(s);
  }
  return all;
}

// id -> level index -> reference.
std::map<std::string, Reference[2]> readModels(const std::string& path) {
  std::map<std::string, Reference[2]> all;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, n, r0, model, p, coverage, score;
    std::getline(fields, id, '\t');
    std::getline(fields, n, '\t');
    std::getline(fields, r0, '\t');
    std::getline(fields, model, '\t');
    std::getline(fields, p, '\t');
    std::getline(fields, coverage, '\t');
    std::getline(fields, score, '\t');
    const int level = std::atof(p.c_str()) > 0.85 ? 0 : 1;
    Reference& r = all[id][level];
    r.r0 = std::atoi(r0.c_str());
    const double value = std::atof(score.c_str());
    if (!(value > 0) || !std::isfinite(value)) continue;
    if (model == "ets") r.ets = value;
    if (std::isnan(r.best) || value < r.best) r.best = value;
  }
  return all;
}

double intervalScore(double lower, double upper, double y, double alpha) {
  double score = upper - lower;
  if (y < lower) score += 2 / alpha * (lower - y);
  if (y > upper) score += 2 / alpha * (y - upper);
  return score;
}

const char* groupOf(int period) {
  return period == 12 ? "monthly" : period == 4 ? "quarterly" : "other";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: young_eval CORPUS_FOLDER [MEMBERS]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const int most = argc > 2 ? std::atoi(argv[2]) : adaptband::kYoungMembers;
  const std::vector<Series> all = readSeries(folder + "/m3.tsv");
  const auto models = readModels(folder + "/m3-models.tsv");
  std::map<std::string, Tally[2]> tallies;
  double cpuAround100 = 0;
  int seriesAround100 = 0;
  double cpuAll = 0;
  for (const Series& s : all) {
    const auto found = models.find(s.id);
    if (found == models.end()) continue;
    const int n = static_cast<int>(s.numbers.size());
    const int r0 = found->second[0].r0;
    double sum[2] = {0, 0};
    long inside[2] = {0, 0};
    const std::clock_t started = std::clock();
    YoungModels young = adaptband::youngModels(s.period, most);
    const double* numbers = s.numbers.data();
    for (int t = 1; t < n; ++t) {
      adaptband::take(young, numbers[t - 1]);
      if (t < r0) continue;
      const double y = numbers[t];
      for (int level = 0; level < 2; ++level) {
        const adaptband::YoungBand b = adaptband::band(young, kLevels[level]);
        const double lower = b.ready ? std::floor(b.lower) : numbers[t - 1];
        const double upper = b.ready ? std::ceil(b.upper) : numbers[t - 1];
        sum[level] += intervalScore(lower, upper, y, 1 - kLevels[level]);
        if (lower <= y && y <= upper) ++inside[level];
      }
    }
    const double cpu = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    cpuAll += cpu;
    if (n >= 90 && n <= 110) {
      cpuAround100 += cpu * 100 / n;
      ++seriesAround100;
    }
    const int scored = n - r0;
    for (int level = 0; level < 2; ++level) {
      const Reference& r = found->second[level];
      const double mean = sum[level] / scored;
      Tally& tally = tallies[groupOf(s.period)][level];
      // A mean of 0 (a series met exactly) counts as a tenth of a unit.
      const double own = std::max(mean, 0.1);
      tally.logBest += std::log(own / std::max(r.best, 0.1));
      tally.logEts += std::log(own / std::max(r.ets, 0.1));
      if (mean <= r.best) ++tally.atOrBelowBest;
      tally.inside += inside[level];
      tally.scored += scored;
      ++tally.series;
    }
  }
  std::printf("members %d\n", most);
  std::printf("%-10s %5s %4s %12s %12s %10s %9s\n", "group", "P", "n", "ratio best", "ratio ets",
              "<= best", "coverage");
  for (const auto& [group, byLevel] : tallies) {
    for (int level = 0; level < 2; ++level) {
      const Tally& t = byLevel[level];
      std::printf("%-10s %5.2f %4d %12.3f %12.3f %9.1f%% %8.1f%%\n", group.c_str(), kLevels[level],
                  t.series, std::exp(t.logBest / t.series), std::exp(t.logEts / t.series),
                  100.0 * t.atOrBelowBest / t.series,
                  100.0 * static_cast<double>(t.inside) / static_cast<double>(t.scored));
    }
  }
  std::printf("cpu: %.1f s in all; %.4f s for a series of 100 numbers (mean over %d)\n", cpuAll,
              seriesAround100 > 0 ? cpuAround100 / seriesAround100 : 0.0, seriesAround100);
  return 0;
}
