// The cost of adaptband's keyed series, without the line protocol: time per
// number of one stream and of many keys taken round robin (10^5 and 10^6
// keys), each without and with the prefetching the program does, the memory
// a key takes, and the time to save and load the state of 10^6 keys.
// Usage: keyed_bench [FOLDER [--rule-only]] (FOLDER: where the state file
// is written, $TMPDIR or /tmp by default; --rule-only: no state file).
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/state_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using adaptband::Series;
using stream::Number;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The resident memory of this process, in bytes.
double residentBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(file, "%lu %lu", &size, &resident);
  std::fclose(file);
  return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

std::vector<Number> numbers(std::size_t count) {
  std::mt19937_64 random(1);
  std::vector<Number> values;
  Number level = 5000;
  for (std::size_t i = 0; i < count; ++i) {
    level += static_cast<Number>(random() % 41) - 20;
    values.push_back(level + static_cast<Number>(random() % 300));
  }
  return values;
}

std::vector<std::string> keyNames(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t k = 0; k < count; ++k)
    keys.push_back("servers.web" + std::to_string(k) + ".cpu");
  return keys;
}

Series fresh() {
  Series series;
  series.predictor = *adaptband::makeAdaptiveBand(0.9, std::nullopt);
  return series;
}

double singleNanoseconds(const std::vector<Number>& values) {
  Series series = fresh();
  Number sink = 0;
  const Clock::time_point start = Clock::now();
  for (const Number y : values) sink ^= adaptband::takeNumber(series, y).band.lower;
  const double seconds = secondsSince(start);
  std::printf("  (check %lld)\n", static_cast<long long>(sink & 1));
  return seconds * 1e9 / static_cast<double>(values.size());
}

// Lines round robin over the keys; the table is filled first (one number a
// key), so that the timed lines are all lookups of kept keys. Prefetched,
// the series of the next key and the slot of the one after are asked for
// while a line is worked, as the program does when those lines are read.
double keyedNanoseconds(adaptband::KeyedBands& keys, const std::vector<std::string>& names,
                        const std::vector<Number>& values, bool prefetched) {
  for (std::size_t k = 0; k < names.size(); ++k) adaptband::takeNumber(keys.seriesOf(names[k]), 0);
  Number sink = 0;
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (prefetched && keys.worthPrefetching()) {
      keys.prefetchSlot(names[(i + 2) % names.size()]);
      keys.prefetch(names[(i + 1) % names.size()]);
    }
    sink ^= adaptband::takeNumber(keys.seriesOf(names[i % names.size()]), values[i]).band.lower;
  }
  const double seconds = secondsSince(start);
  std::printf("  (check %lld)\n", static_cast<long long>(sink & 1));
  return seconds * 1e9 / static_cast<double>(values.size());
}

// Over one table, without and with prefetching; the memory a key after the
// table is filled.
void keyedRows(adaptband::KeyedBands& keys, const std::vector<std::string>& names,
               const std::vector<Number>& values, const char* label, double single) {
  const double before = residentBytes();
  for (const bool prefetched : {false, true}) {
    const double keyed = keyedNanoseconds(keys, names, values, prefetched);
    const std::string row = std::string(label) + (prefetched ? ", prefetched:" : ":");
    std::printf("%-52s %8.1f ns a number (%.2f x one stream)\n", row.c_str(), keyed,
                keyed / single);
    if (!prefetched) {
      const std::string memory =
          "memory a key, " + std::to_string(names.size()) + " keys, resident:";
      std::printf("%-52s %8.0f bytes\n", memory.c_str(),
                  (residentBytes() - before) / static_cast<double>(names.size()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = argc > 1 ? argv[1] : tmp != nullptr ? tmp : "/tmp";
  const std::vector<Number> values = numbers(2000000);
  const std::vector<Number> million(values.begin(), values.begin() + 1000000);

  std::printf("adaptband keyed series (sizeof Series %zu bytes)\n", sizeof(Series));
  const double single = singleNanoseconds(million);
  std::printf("%-52s %8.1f ns a number\n", "one stream, 10^6 numbers:", single);
  {
    adaptband::KeyedBands keys(fresh(), 100000);
    keyedRows(keys, keyNames(100000), million, "10^5 keys round robin, 10^6 numbers", single);
  }
  adaptband::KeyedBands keys(fresh(), 1000000);
  const std::vector<std::string> names = keyNames(1000000);
  keyedRows(keys, names, values, "10^6 keys round robin, 2x10^6 numbers", single);
  if (argc > 2 && std::string(argv[2]) == "--rule-only") return 0;

  const std::string path = folder + "/keyed_bench.state";
  const adaptband::Settings settings{0.9, std::nullopt, {}, -1};
  Clock::time_point start = Clock::now();
  const std::string fault = adaptband::saveKeyed(path, settings, keys);
  const double saveSeconds = secondsSince(start);
  if (!fault.empty()) {
    std::fprintf(stderr, "keyed_bench: %s\n", fault.c_str());
    return 1;
  }
  const double megabytes =
      static_cast<double>(adaptband::kStateHeaderSize +
                          keys.size() * (sizeof(Series) + 4 + names[0].size())) /
      1e6;
  adaptband::KeyedBands loaded(fresh(), 1000000);
  start = Clock::now();
  const adaptband::LoadResult result = adaptband::loadKeyed(path, settings, loaded);
  const double loadSeconds = secondsSince(start);
  (void)unlink(path.c_str());
  if (result.kind != adaptband::LoadResult::Kind::loaded) {
    std::fprintf(stderr, "keyed_bench: %s\n", result.fault.c_str());
    return 1;
  }
  const std::string save =
      "save 10^6 keys (about " + std::to_string(std::lround(megabytes)) + " MB, synced):";
  std::printf("%-52s %8.2f s (%.3f s a 100 MB)\n", save.c_str(), saveSeconds,
              saveSeconds * 100 / megabytes);
  std::printf("%-52s %8.2f s (%.3f s a 100 MB)\n", "load 10^6 keys:", loadSeconds,
              loadSeconds * 100 / megabytes);
  return 0;
}
