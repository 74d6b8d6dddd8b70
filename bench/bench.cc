// The benchmark: every program next to the floor (the least a program of
// this line protocol can do) and an awk one-liner, in one run, repetitions
// interleaved, medians reported as markdown tables (make bench writes them
// whole into doc/benchmark.md).
//   bench PROGRAM_DIR FLOOR WORK_DIR REPETITIONS [TABLE...]
// TABLEs (throughput, lockstep, length, keyed) pick tables; all by default.
// Run it pinned to one CPU (taskset); the children inherit the pinning.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "generated/program_list.h"

namespace {

using bench::Command;
using bench::Measure;

constexpr std::size_t kStreamLines = 1000000;
constexpr std::size_t kLockstepLines = 20000;
constexpr std::size_t kShortRun = 100000;
constexpr std::size_t kLongRun = 10000000;
constexpr std::size_t kKeyedLines = 1000000;
constexpr std::size_t kKeyCounts[] = {1, 100000, 1000000};
// The work a line, in nanoseconds, of the floor's rows beside the plain one.
const char* const kFloorWork[] = {"100", "300"};
// mawk reads a pipe by the block unless it is told the input is interactive.
const char* const kAwkProgram = "{ print $1 - 1000, $1 + 1000; fflush() }";

// The numbers of every stream: a random walk with steps of up to a
// thousand, the same for every run (xorshift64 from a fixed seed).
class Walk {
 public:
  std::int64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    value_ += static_cast<std::int64_t>(state_ % 2001) - 1000;
    return value_;
  }
  std::string nextLine() { return std::to_string(next()) + "\n"; }

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15u;
  std::int64_t value_ = 0;
};

std::vector<std::int64_t> numbers(std::size_t count) {
  Walk walk;
  std::vector<std::int64_t> nbrs;
  for (std::size_t i = 0; i < count; ++i) nbrs.push_back(walk.next());
  return nbrs;
}

// Written a line at a time: the benchmark itself stays small.
std::string writeStream(const std::string& dir, std::size_t count) {
  const std::string path = dir + "/stream-" + std::to_string(count) + ".txt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  Walk walk;
  for (std::size_t i = 0; i < count; ++i) out << walk.nextLine();
  out.close();
  if (!out) {
    std::fprintf(stderr, "bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

// Lines "servers.webK.cpu NUMBER", the keys round robin, the numbers of
// the walk.
std::string writeKeyedStream(const std::string& dir, std::size_t keys) {
  const std::string path = dir + "/keyed-" + std::to_string(keys) + ".txt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  Walk walk;
  for (std::size_t i = 0; i < kKeyedLines; ++i)
    out << "servers.web" << i % keys << ".cpu " << walk.nextLine();
  out.close();
  if (!out) {
    std::fprintf(stderr, "bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The repetitions of one subject; a run that did not answer every line or
// did not exit cleanly spoils the row.
struct Samples {
  std::vector<double> seconds;
  std::vector<double> peakKiB;
  bool complete = true;

  void add(const Measure& measure, std::size_t lines) {
    seconds.push_back(measure.seconds);
    peakKiB.push_back(static_cast<double>(measure.peakKiB));
    complete = complete && measure.exitedCleanly && measure.answers == lines;
  }
};

const char* mark(const Samples& samples) { return samples.complete ? "" : " (incomplete!)"; }

void throughputTable(const std::vector<Command>& subjects, const std::string& stream,
                     int repetitions) {
  std::vector<Samples> samples(subjects.size());
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      samples[s].add(bench::streamThrough(subjects[s], stream), kStreamLines);
    }
  }
  const double floor = median(samples[0].seconds);
  std::printf("\n## Throughput: %zu lines from a file into a pipe\n\n", kStreamLines);
  std::printf("| program | seconds | lines per second | ratio to floor | peak memory KiB |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (std::size_t s = 0; s < subjects.size(); ++s) {
    const double seconds = median(samples[s].seconds);
    std::printf("| %s%s | %.3f | %.0f | %.3f | %.0f |\n", subjects[s].name.c_str(),
                mark(samples[s]), seconds, static_cast<double>(kStreamLines) / seconds,
                seconds / floor, median(samples[s].peakKiB));
  }
}

void lockstepTable(const std::vector<Command>& subjects, int repetitions) {
  const std::vector<std::int64_t> nbrs = numbers(kLockstepLines);
  std::vector<Samples> samples(subjects.size());
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      samples[s].add(bench::lockstep(subjects[s], nbrs), kLockstepLines);
    }
  }
  const double floor = median(samples[0].seconds);
  std::printf(
      "\n## Lockstep: %zu exchanges, each line sent only after the answer to the one before\n\n",
      kLockstepLines);
  std::printf("| program | microseconds per round trip | ratio to floor |\n");
  std::printf("|---|---:|---:|\n");
  for (std::size_t s = 0; s < subjects.size(); ++s) {
    const double seconds = median(samples[s].seconds);
    std::printf("| %s%s | %.2f | %.3f |\n", subjects[s].name.c_str(), mark(samples[s]),
                seconds * 1e6 / static_cast<double>(kLockstepLines), seconds / floor);
  }
}

void runLengthTable(const std::vector<Command>& subjects, const std::string& shortStream,
                    const std::string& longStream, int repetitions) {
  struct Row {
    const Command* subject;
    std::size_t lines;
    const std::string* stream;
    Samples samples;
  };
  std::vector<Row> rows;
  for (const Command& subject : subjects) {
    rows.push_back({&subject, kShortRun, &shortStream, {}});
    rows.push_back({&subject, kLongRun, &longStream, {}});
  }
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (Row& row : rows)
      row.samples.add(bench::streamThrough(*row.subject, *row.stream), row.lines);
  }
  std::printf("\n## Run length: the same stream, %zu and %zu lines\n\n", kShortRun, kLongRun);
  std::printf("| program | lines | nanoseconds per line | peak memory KiB |\n");
  std::printf("|---|---:|---:|---:|\n");
  for (const Row& row : rows) {
    std::printf("| %s%s | %zu | %.0f | %.0f |\n", row.subject->name.c_str(), mark(row.samples),
                row.lines, median(row.samples.seconds) * 1e9 / static_cast<double>(row.lines),
                median(row.samples.peakKiB));
  }
}

// adaptband --keyed over the same number of lines with one key and with
// many, round robin: each key's state is cold in the cache when its line
// comes. The memory a key is the peak beyond that of one key, shared out.
void keyedTable(const std::string& adaptband, const std::string& workDir, int repetitions) {
  struct Row {
    std::size_t keys;
    std::string stream;
    Samples samples;
  };
  std::vector<Row> rows;
  for (const std::size_t keys : kKeyCounts)
    rows.push_back({keys, writeKeyedStream(workDir, keys), {}});
  const Command command{"adaptband --keyed",
                        {adaptband, "--keyed", "--max-keys", std::to_string(kKeyCounts[2])}};
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (Row& row : rows) row.samples.add(bench::streamThrough(command, row.stream), kKeyedLines);
  }
  std::printf("\n## Keyed: adaptband --keyed --max-keys %zu, %zu lines, keys round robin\n\n",
              kKeyCounts[2], kKeyedLines);
  std::printf(
      "| keys | seconds | nanoseconds per line | ratio to one key | peak memory KiB | bytes a key "
      "|\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  const double one = median(rows[0].samples.seconds);
  const double onePeak = median(rows[0].samples.peakKiB);
  for (const Row& row : rows) {
    const double seconds = median(row.samples.seconds);
    const double peak = median(row.samples.peakKiB);
    const std::string perKey =
        row.keys == 1
            ? ""
            : std::to_string(std::lround((peak - onePeak) * 1024 / static_cast<double>(row.keys)));
    std::printf("| %zu%s | %.3f | %.0f | %.2f | %.0f | %s |\n", row.keys, mark(row.samples),
                seconds, seconds * 1e9 / static_cast<double>(kKeyedLines), seconds / one, peak,
                perKey.c_str());
  }
}

// adaptband --keyed --threads N over the 10^5 keys of the keyed table, at
// 1, 2, 4 and as many threads as the machine has processors. The
// benchmark itself is pinned to one CPU: each run is let onto every CPU
// (taskset), so that its threads can spread.
void threadsTable(const std::string& adaptband, const std::string& workDir, int repetitions) {
  const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  std::vector<unsigned> counts = {1, 2, 4};
  if (processors > 4) counts.push_back(static_cast<unsigned>(processors));
  const std::string everyCpu = "0-" + std::to_string(processors - 1);
  const std::string stream = writeKeyedStream(workDir, kKeyCounts[1]);
  struct Row {
    unsigned threads;
    Command command;
    Samples samples;
  };
  std::vector<Row> rows;
  for (const unsigned threads : counts) {
    rows.push_back({threads,
                    {"adaptband --keyed --threads " + std::to_string(threads),
                     {"taskset", "-c", everyCpu, adaptband, "--keyed", "--max-keys",
                      std::to_string(kKeyCounts[2]), "--threads", std::to_string(threads)}},
                    {}});
  }
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (Row& row : rows) row.samples.add(bench::streamThrough(row.command, stream), kKeyedLines);
  }
  std::printf(
      "\n## Threads: adaptband --keyed --max-keys %zu --threads N, %zu lines over %zu keys, on "
      "any of %ld CPUs\n\n",
      kKeyCounts[2], kKeyedLines, kKeyCounts[1], processors);
  std::printf("| threads | seconds | lines per second | ratio to one thread | peak memory KiB |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  const double one = median(rows[0].samples.seconds);
  for (const Row& row : rows) {
    const double seconds = median(row.samples.seconds);
    std::printf("| %u%s | %.3f | %.0f | %.2f | %.0f |\n", row.threads, mark(row.samples), seconds,
                static_cast<double>(kKeyedLines) / seconds, one / seconds,
                median(row.samples.peakKiB));
  }
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench PROGRAM_DIR FLOOR WORK_DIR REPETITIONS [TABLE...]\n");
    return 2;
  }
  const std::vector<std::string> tables(argv + 5, argv + argc);
  const auto chosen = [&tables](const char* table) {
    return tables.empty() || std::find(tables.begin(), tables.end(), table) != tables.end();
  };
  const std::string programDir = argv[1];
  const std::string floorPath = argv[2];
  const std::string workDir = argv[3];
  const int repetitions = std::max(1, std::atoi(argv[4]));
  signal(SIGPIPE, SIG_IGN);  // a child that dies early must not end the benchmark
  mkdir(workDir.c_str(), 0777);

  // The floor, then the floor with some work of its own a line (arithmetic
  // alone): what a program of that much work a line can reach here.
  std::vector<Command> subjects = {{"floor", {floorPath}}};
  for (const char* nanoseconds : kFloorWork) {
    subjects.push_back(
        {std::string("floor + ") + nanoseconds + " ns of work a line", {floorPath, nanoseconds}});
  }
  std::vector<Command> statistical;
  for (const char* name : program_list::kPredictors) {
    const std::string path = programDir + "/" + name;
    if (!executable(path)) continue;
    subjects.push_back({name, {path}});
    // A predictor that answers each number from it alone has no run-length row.
    if (!program_list::listed(program_list::kMemoryless, name)) {
      statistical.push_back(subjects.back());
    }
  }
  subjects.push_back(
      {"mawk -W interactive, fflush per line", {"mawk", "-W", "interactive", kAwkProgram}});
  // bandwrap in the middle: its round trip next to the floor's own; and
  // adaptband with the seasons of hourly readings, its costliest common use.
  std::vector<Command> wrapped = subjects;
  const std::string adaptbandPath = programDir + "/adaptband";
  if (executable(adaptbandPath)) {
    wrapped.push_back({"adaptband --season 24,168", {adaptbandPath, "--season", "24,168"}});
  }
  const std::string bandwrapPath = programDir + "/bandwrap";
  if (executable(bandwrapPath)) {
    wrapped.push_back({"bandwrap -c 0.9 -- floor", {bandwrapPath, "-c", "0.9", "--", floorPath}});
    const std::string first = program_list::kMemoryless[0];
    const std::string flatband = programDir + "/" + first;
    if (executable(flatband)) {
      wrapped.push_back(
          {"bandwrap -c 0.9 -- " + first, {bandwrapPath, "-c", "0.9", "--", flatband}});
    }
  }

  std::printf("Medians of %d repetitions, interleaved; every process pinned to one CPU.\n",
              repetitions);
  if (chosen("throughput"))
    throughputTable(subjects, writeStream(workDir, kStreamLines), repetitions);
  if (chosen("lockstep")) lockstepTable(wrapped, repetitions);
  if (chosen("length") && statistical.empty()) {
    std::printf("\n## Run length\n\nNone of the predictors that keep statistics in %s\n",
                programDir.c_str());
  } else if (chosen("length")) {
    runLengthTable(statistical, writeStream(workDir, kShortRun), writeStream(workDir, kLongRun),
                   repetitions);
  }
  const std::string adaptband = programDir + "/adaptband";
  if (chosen("keyed") && executable(adaptband)) keyedTable(adaptband, workDir, repetitions);
  if (chosen("threads") && executable(adaptband)) threadsTable(adaptband, workDir, repetitions);
  std::printf("\nPeak memory: the child's peak resident set (ru_maxrss from wait4).\n");
  return 0;
}
