/*
 * Drives one child process at a time over non-blocking pipes: start spawns it, write and readLine
 * exchange text with it, and wait, kill or finish bring it to an end. Waiting also empties its
 * output and error, as a child blocked on a full pipe could not exit. Output taken while waiting
 * goes into the buffer readLine uses, and hasMoreOutput looks there first. A child that has ended
 * or been killed passes through reapEnded, which reaps it and closes its pipes.
 */
#include "process/child.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "process/read_some.h"

namespace process {
namespace {

// The most output wait() keeps for hasMoreOutput; the rest is counted.
constexpr std::size_t kKeptOutput = 65536;
// Reads of one pipe in a row before the wait looks at the clock again.
constexpr int kReadsInARow = 16;
// How often a wait without an exit watch looks again.
constexpr auto kStep = std::chrono::milliseconds(2);

void addEntry(pollfd* fds, std::size_t& count, const Fd& fd) {
  if (fd.valid()) fds[count++] = {fd.get(), POLLIN, 0};
}

// Searches by descriptor because addEntry leaves out invalid ones: without an exit watch, output_
// sits at index 0 instead of 1.
bool isReady(const pollfd* fds, std::size_t count, const Fd& fd) {
  for (std::size_t i = 0; i < count; ++i) {
    if (fds[i].fd == fd.get()) return fd.valid() && fds[i].revents != 0;
  }
  return false;
}

}  // namespace

Child::~Child() {
  if (running()) kill();
}

int Child::start(const Command& command) {
  if (running()) return EBUSY;
  Spawned spawned = spawn(command);
  if (spawned.error != 0) return spawned.error;
  pid_ = spawned.pid;
  ownGroup_ = command.ownGroup;
  input_ = std::move(spawned.in);
  output_ = std::move(spawned.out);
  error_ = std::move(spawned.err);
  exitWatch_ = std::move(spawned.exitWatch);
  // Cleared here and not in reapEnded, so hasMoreOutput can still answer for an ended child until
  // the next start.
  buffer_.clear();
  outputDropped_ = false;
  errorTail_ = OutputTail();
  for (const Fd* fd : {&input_, &output_, &error_}) {
    const int error = fd->valid() ? setNonBlocking(fd->get()) : 0;
    if (error != 0) {
      kill();
      return error;
    }
  }
  return 0;
}

IoResult Child::write(std::string_view bytes, Deadline deadline) {
  if (!input_.valid()) return {IoResult::Kind::closed, EPIPE};
  const int error = stream::writeUntil(input_.get(), bytes, deadline);
  if (error == 0) return {};
  if (error == ETIMEDOUT) return {IoResult::Kind::timedOut, error};
  if (error == EPIPE) return {IoResult::Kind::closed, error};
  return {IoResult::Kind::failed, error};
}

LineResult Child::readLine(Deadline deadline, std::size_t longest) {
  LineReadOptions options;
  options.side = error_.get();
  // Returns the descriptor afresh, since drainError may just have closed error_ and the old number
  // must not be polled again.
  options.drainSide = [this] {
    drainError();
    return error_.get();
  };
  const LineResult result = process::readLine(output_.get(), buffer_, longest, deadline, options);
  if (result.kind == LineResult::Kind::endOfOutput) output_.reset();
  return result;
}

bool Child::hasMoreOutput() {
  if (!buffer_.empty() || outputDropped_) return true;
  if (!output_.valid()) return false;
  pollfd entry{output_.get(), POLLIN, 0};
  // A deadline of now makes this a look without waiting; POLLIN is tested by itself because a
  // hangup alone also makes poll return.
  return stream::pollUntil(&entry, 1, Clock::now()) > 0 && (entry.revents & POLLIN) != 0;
}

void Child::closeInput() { input_.reset(); }

void Child::drainError() {
  std::string text;
  for (int i = 0; i < kReadsInARow && error_.valid(); ++i) {
    const Read read = readSome(error_.get(), text);
    if (read == Read::again) break;
    if (read != Read::data) error_.reset();  // its end, or a failure: nothing more to take
  }
  errorTail_.append(text);
  if (errorRelay_ >= 0 && !text.empty() &&
      stream::writeAll(errorRelay_, text.data(), text.size()) != 0) {
    errorRelay_ = -1;  // gone or failing: the tail still keeps the end
  }
}

void Child::takeOutput() {
  for (int i = 0; i < kReadsInARow && output_.valid(); ++i) {
    std::string text;
    const Read read = readSome(output_.get(), text);
    if (read == Read::again) break;
    if (read != Read::data) output_.reset();
    // With 65000 bytes buffered, room is 536, so a read of 600 keeps 536 and sets outputDropped_.
    // The inner min keeps the unsigned subtraction from wrapping when the buffer already exceeds
    // the limit.
    const std::size_t room = kKeptOutput - std::min(kKeptOutput, buffer_.size());
    buffer_.append(text, 0, std::min(room, text.size()));
    if (text.size() > room) outputDropped_ = true;
  }
}

Ending Child::wait(Deadline deadline) {
  if (!running()) return {};
  // Checked before the clock, so a child that has already ended is reaped even if the deadline has
  // passed.
  while (!hasEnded(pid_)) {
    if (Clock::now() >= deadline) return {Ending::Kind::running, 0};
    pollfd fds[3];
    std::size_t count = 0;
    addEntry(fds, count, exitWatch_);
    addEntry(fds, count, output_);
    addEntry(fds, count, error_);
    const Deadline until = exitWatch_.valid() ? deadline : std::min(deadline, Clock::now() + kStep);
    if (stream::pollUntil(fds, count, until) < 0) return {Ending::Kind::unknown, errno};
    if (isReady(fds, count, output_)) takeOutput();
    if (isReady(fds, count, error_)) drainError();
  }
  return reapEnded(false);
}

Ending Child::kill() {
  if (!running()) return {};
  killGroup(pid_);
  return reapEnded(true);
}

Ending Child::finish(Deadline deadline) {
  closeInput();
  const Ending ending = wait(deadline);
  if (ending.kind == Ending::Kind::running || ending.kind == Ending::Kind::unknown) {
    return kill();
  }
  return ending;
}

// The child has ended, or was sent SIGKILL: the rest of its group goes
// too, what its pipes still hold is taken, and it is reaped.
Ending Child::reapEnded(bool killed) {
  // Must come before reap: once the child is reaped, its pid may be given to another process.
  if (ownGroup_) killGroup(pid_);
  takeOutput();
  drainError();
  Ending ending = reap(pid_);
  ending.killed = killed;
  pid_ = -1;
  input_.reset();
  output_.reset();
  error_.reset();
  exitWatch_.reset();
  return ending;
}

}  // namespace process
