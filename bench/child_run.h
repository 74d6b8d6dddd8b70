// Runs one program as a child of the benchmark and measures it: a whole
// stream from a file into a pipe, or a lockstep exchange line by line.
#ifndef BENCH_CHILD_RUN_H_
#define BENCH_CHILD_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Command {
  std::string name;
  std::vector<std::string> argv;  // argv[0] is looked up in PATH
};

struct Measure {
  double seconds = 0;       // wall time from start to reaping
  long peakKiB = 0;         // the child's peak resident memory
  std::size_t answers = 0;  // lines the child wrote
  bool exitedCleanly = false;
};

// Standard input from the file at inputPath, standard output a pipe that is
// read to its end.
Measure streamThrough(const Command& command, const std::string& inputPath);

// Sends each number and waits for its answer before the next, as every
// partner of the line protocol does (lockstep/exchange.h).
Measure lockstep(const Command& command, const std::vector<std::int64_t>& nbrs);

}  // namespace bench

#endif  // BENCH_CHILD_RUN_H_
