// Child: a program started by spawn and talked to line by line, each step
// with a deadline: the model is a partner that sends one line and waits for
// one line back. While it waits for an answer or for the end, it drains the
// child's standard error (when a pipe) into a bounded tail, so that the
// child never blocks on a full error pipe.
//
// Every failure comes back as a value; nothing here throws or blocks past
// a deadline, except the reaping of a killed child.
#ifndef PROCESS_CHILD_H_
#define PROCESS_CHILD_H_

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "process/output_tail.h"
#include "process/read_line.h"
#include "process/reap.h"
#include "process/spawn.h"

namespace process {

struct IoResult {
  enum class Kind { done, timedOut, closed, failed };
  Kind kind = Kind::done;
  int error = 0;  // the errno value of a failure
};

class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Kills the group and reaps the child, if it still runs.
  ~Child();

  // Starts the command; our ends of its pipes become non-blocking. 0, or
  // the errno value of the failure.
  int start(const Command& command);

  bool running() const { return pid_ > 0; }

  // The child's process id (and group id, with ownGroup); -1 when none.
  pid_t pid() const { return pid_; }

  // Writes all of bytes to the child's standard input. closed (EPIPE) when
  // the child closed it; that needs SIGPIPE ignored (see SignalPolicy).
  IoResult write(std::string_view bytes, Deadline deadline);

  // Reads the next line of the child's standard output, of at most longest
  // bytes before its line feed. A last line without a line feed is dropped.
  LineResult readLine(Deadline deadline, std::size_t longest);

  // True when output is waiting beyond the lines already read: in our
  // buffer, or readable at once.
  bool hasMoreOutput();

  // Closes the child's standard input: it sees the end of its input.
  void closeInput();

  // Waits until the child ends or the deadline passes (Kind::running),
  // keeping its output for hasMoreOutput and its error tail meanwhile.
  // When it ended, whatever is left in its process group is killed and
  // the child is reaped.
  Ending wait(Deadline deadline);

  // Kills the child's group at once and reaps the child.
  Ending kill();

  // Closes its input, waits for its end until the deadline, then kills
  // its group; reaps it either way (killed tells which).
  Ending finish(Deadline deadline);

  // The last lines the child wrote on standard error, when that is a pipe.
  const OutputTail& errorTail() const { return errorTail_; }

  // When the child's standard error is a pipe: everything read from it is
  // also written to fd (our own standard error, say), as it is drained,
  // until a write there fails. -1 (the default) relays nothing.
  void relayErrorTo(int fd) { errorRelay_ = fd; }

 private:
  // Reads what the pipes hold now (ready from a poll), without waiting.
  void drainError();
  void takeOutput();
  Ending reapEnded(bool killed);

  pid_t pid_ = -1;
  bool ownGroup_ = false;
  Fd input_;
  Fd output_;
  Fd error_;
  Fd exitWatch_;
  std::string buffer_;          // output read and not yet taken as lines
  bool outputDropped_ = false;  // output beyond what buffer_ keeps
  OutputTail errorTail_;
  int errorRelay_ = -1;
};

}  // namespace process

#endif  // PROCESS_CHILD_H_
