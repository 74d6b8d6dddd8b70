#include "bandscore/run_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "process/open_file_limit.h"

namespace bandscore {

namespace {

class Pool {
 public:
  Pool(const std::vector<PlannedRun>& runs, Clock::duration timeout,
       const ProgressCallback& progress, const std::atomic<bool>* stop)
      : runs_(runs), timeout_(timeout), progress_(progress), stop_(stop), results_(runs.size()) {}

  // Takes runs until none is left.
  void work() {
    for (std::size_t i = next_++; i < runs_.size(); i = next_++) runOne(i);
  }

  std::vector<Replay> results() { return std::move(results_); }

  // The last count, which a busy moment may have left out.
  void tellTheEnd() {
    if (progress_) progress_(done_.load(), "");
  }

 private:
  void runOne(std::size_t i) {
    const PlannedRun& run = runs_[i];
    if (stopped()) {
      results_[i].problem = kInterrupted;
      count(run.nbrs->size(), run.label);
      return;
    }
    std::size_t counted = 0;
    const auto onAnswer = [&](std::size_t answers) {
      count(answers - counted, run.label);
      counted = answers;
    };
    results_[i] =
        scoring::replay(run.program->path, *run.nbrs, timeout_, onAnswer, run.program->argv);
    if (stopped()) results_[i].problem = kInterrupted;
    count(run.nbrs->size() - counted, run.label);
  }

  // The progress is told by whichever thread finds it free; the bar redraws
  // a few times a second at most, so a skipped call is not missed. The count
  // is read under the lock, so that a thread that added before another but
  // reports after it never tells a smaller count than was told already.
  void count(std::size_t more, const std::string& label) {
    done_ += more;
    if (!progress_) return;
    std::unique_lock<std::mutex> lock(progressLock_, std::try_to_lock);
    if (lock.owns_lock()) progress_(done_.load(), label);
  }

  const std::vector<PlannedRun>& runs_;
  const Clock::duration timeout_;
  bool stopped() const { return stop_ != nullptr && stop_->load(); }

  const ProgressCallback& progress_;
  const std::atomic<bool>* stop_;
  std::vector<Replay> results_;  // each written by the one thread that ran it
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::mutex progressLock_;
};

}  // namespace

std::vector<Replay> runAll(const std::vector<PlannedRun>& runs, std::size_t threads,
                           Clock::duration timeout, const ProgressCallback& progress,
                           const std::atomic<bool>* stop) {
  Pool pool(runs, timeout, progress, stop);
  std::vector<std::thread> helpers;
  // Never more at once than the descriptors allow: a run that could not
  // start for want of them would make the report depend on --jobs.
  const std::size_t wanted = process::childrenWithinLimit(std::min(threads, runs.size()));
  for (std::size_t i = 1; i < wanted; ++i) {
    try {
      helpers.emplace_back([&pool] { pool.work(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started do the rest
    }
  }
  pool.work();
  for (std::thread& helper : helpers) helper.join();
  pool.tellTheEnd();
  return pool.results();
}

std::size_t availableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace bandscore
