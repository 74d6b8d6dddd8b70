/*
 * Starts a child with its output in a pipe, feeds it a file or one number at a time, counts its
 * answers and reaps it. The clock runs from before the start until after the reaping, so start-up
 * and exit are part of the time. A child that cannot be started leaves the Measure at its
 * defaults, not cleanly exited.
 */
#include "bench/child_run.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "lockstep/child_partner.h"
#include "lockstep/exchange.h"
#include "process/read_some.h"

namespace bench {
namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(10);

double now() {
  timespec t{};
  // Monotonic, so setting the system clock during a run cannot distort the difference of two
  // readings.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

process::Command commandFor(const Command& command, process::Stdio in) {
  process::Command spawned;
  spawned.argv = command.argv;
  spawned.searchPath = true;
  spawned.in = in;
  spawned.out = process::Stdio::pipe();
  return spawned;
}

// The ending comes from a child already reaped, so the time read here includes its exit.
void record(const process::Ending& ending, double started, Measure& measure) {
  measure.seconds = now() - started;
  measure.peakKiB = ending.usage.ru_maxrss;
  measure.exitedCleanly = ending.exitedWith(0) && !ending.killed;
}

}  // namespace

Measure streamThrough(const Command& command, const std::string& inputPath) {
  const process::Fd input(open(inputPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!input.valid()) std::abort();
  Measure measure;
  const double started = now();
  process::Spawned child =
      process::spawn(commandFor(command, process::Stdio::descriptor(input.get())));
  if (child.error != 0) return measure;
  std::string text;
  for (;;) {
    // Dropping the counted text keeps memory at about one chunk, however long the stream.
    text.clear();
    const process::Read read = process::readSome(child.out.get(), text, 1 << 16);
    if (read != process::Read::data) break;
    measure.answers += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  // Closed before the wait: a child still writing then gets an error instead of blocking on a full
  // pipe.
  child.out.reset();
  record(process::reap(child.pid), started, measure);
  return measure;
}

Measure lockstep(const Command& command, const std::vector<std::int64_t>& nbrs) {
  Measure measure;
  const double started = now();
  lockstep::ChildPartner child;
  if (child.start(commandFor(command, process::Stdio::pipe())) != 0) return measure;
  lockstep::Exchange talk(child, kAnswerTimeout);
  for (const std::int64_t nbr : nbrs) {
    if (!talk.send(nbr).ok() || !talk.receive().fault.ok()) break;
    ++measure.answers;
  }
  // One that stalled is killed at once: its row is marked incomplete.
  if (measure.answers == nbrs.size()) {
    const lockstep::Ended ended = talk.finish();
    record(ended.ending, started, measure);
    // Must follow record, which overwrites exitedCleanly: exit status 0 does not outweigh a fault
    // in the exchange.
    measure.exitedCleanly = measure.exitedCleanly && ended.fault.ok();
  } else {
    record(child.stop(), started, measure);
  }
  return measure;
}

}  // namespace bench
