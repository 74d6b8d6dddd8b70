// RunPool: the runs of a bandscore invocation, one per stream and program,
// on a number of threads side by side. Each run is a replay of its own, in
// strict lockstep with its own child; only different runs overlap. The
// results come back in the order of the runs, whatever order they end in.
#ifndef BANDSCORE_RUN_POOL_H_
#define BANDSCORE_RUN_POOL_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "process/live_children.h"
#include "process/program_locator.h"
#include "scoring/replay.h"

namespace bandscore {

using process::Clock;
using process::ProgramLocation;
using scoring::Number;
using scoring::Replay;

// The most runs side by side: each has one child in the table of live
// children that the signal policy kills when bandscore is ended.
constexpr std::size_t kMostJobs = 256;
static_assert(kMostJobs <= process::kMostLiveChildren, "every child must be in the table");

struct PlannedRun {
  const std::vector<Number>* nbrs = nullptr;
  const ProgramLocation* program = nullptr;
  std::string label;  // what the progress bar shows while it runs
};

// Called with the numbers answered over all runs so far (a run that ends
// early counts as all its numbers) and the label of a run going on. Called
// from any of the threads, one at a time; calls may be left out while
// another one goes on.
using ProgressCallback = std::function<void(std::size_t, const std::string&)>;

// The problem of a run that had not finished when stop was set.
constexpr const char* kInterrupted = "interrupted";

// Runs every run on up to threads threads (the calling one included). Once
// *stop is set, no run starts, and each run not yet started, or ending from
// then on, has the problem kInterrupted.
std::vector<Replay> runAll(const std::vector<PlannedRun>& runs, std::size_t threads,
                           Clock::duration timeout, const ProgressCallback& progress,
                           const std::atomic<bool>* stop = nullptr);

// The CPUs this process may run on (at least 1): the meaning of --jobs 0.
std::size_t availableCpus();

}  // namespace bandscore

#endif  // BANDSCORE_RUN_POOL_H_
