// ChildProcess: a program started with a pipe on its standard input and one
// on its standard output, talked to line by line with a deadline for each
// step. Its standard error goes to /dev/null. It runs in a process group of
// its own, so that stopping it also stops whatever it started.
//
// Every failure comes back as a value; nothing here throws or blocks past a
// deadline (except the reaping of a killed process).
#ifndef BANDSCORE_CHILD_PROCESS_H_
#define BANDSCORE_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bandscore {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// The longest answer line taken, line feed excluded; the longest proper one,
// two 20-byte numbers and a blank, is 41 bytes.
constexpr std::size_t kLongestAnswerLine = 256;

struct IoResult {
  enum class Kind { done, timedOut, closed, failed };
  Kind kind = Kind::done;
  int error = 0;  // the errno value of a failure
};

struct LineResult {
  enum class Kind { line, timedOut, endOfOutput, overlong, failed };
  Kind kind = Kind::line;
  std::string line;  // without its line feed
  int error = 0;
};

struct ExitStatus {
  enum class Kind { exited, signaled, killedByUs, unknown };
  Kind kind = Kind::unknown;
  int code = 0;  // the exit status or the signal number
};

// "exit status 3", "signal SIGSEGV", "killed after the grace time".
std::string describeExit(const ExitStatus& status);

// Makes a write to a pipe whose reader is gone an EPIPE error instead of a
// signal that ends this process. Called once at start-up; false when the
// signal's action could not be set.
bool ignoreBrokenPipes();

// Makes an interrupt, hang-up or termination signal (unless ignored at
// start) kill the running child's process group before it ends bandscore,
// so that no predictor is left behind. False when a handler could not be
// set. Meant for one child at a time, as bandscore runs them.
bool stopChildrenWhenEnded();

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts the program at path (no arguments). 0, or the errno value of
  // the failure.
  int start(const std::string& path);

  // Starts the program at argv[0] with the arguments that follow (no shell
  // is involved). 0, or the errno value of the failure; EINVAL for an empty
  // argv.
  int start(const std::vector<std::string>& argv);

  bool running() const { return pid_ > 0; }

  // The child's process id, also the id of its process group; -1 when none.
  pid_t pid() const { return pid_; }

  // Writes all of bytes to the child's standard input.
  IoResult writeAll(std::string_view bytes, Deadline deadline);

  // Reads the next line of the child's standard output.
  LineResult readLine(Deadline deadline);

  // True when output is waiting beyond the lines already taken: bytes in
  // the buffer or readable at once on the pipe.
  bool hasMoreOutput();

  // Closes the child's standard input, discards its output, and waits for
  // it to end until the deadline; then it is killed.
  ExitStatus finish(Deadline deadline);

  // Kills the child's process group at once and reaps the child.
  ExitStatus stop();

 private:
  ExitStatus reapUntil(Deadline deadline);
  void closeInput();
  void closeOutput();

  pid_t pid_ = -1;
  int input_ = -1;   // our end of the child's standard input
  int output_ = -1;  // our end of the child's standard output
  std::string buffer_;
};

}  // namespace bandscore

#endif  // BANDSCORE_CHILD_PROCESS_H_
