// Runs a built program as a child process through real pipes, with the
// signal dispositions, standard streams and time zone a test asks for.
#ifndef TESTS_CHILD_H_
#define TESTS_CHILD_H_

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_child {

constexpr int kPipe = -1;    // a pipe to the test (the default)
constexpr int kClosed = -2;  // the descriptor is closed in the child

struct Launch {
  explicit Launch(std::string path, std::vector<std::string> settings = {})
      : program(std::move(path)), environment(std::move(settings)) {}

  std::string program;
  std::vector<std::string> arguments;    // after the program's own name
  std::vector<std::string> environment;  // "NAME=value"; TZ stays unset unless given
  std::vector<int> ignored;              // signals set to SIG_IGN before exec
  std::vector<int> blocked;              // signals blocked before exec
  int in = kPipe;                        // or a descriptor to hand over, or kClosed
  int out = kPipe;
  int err = kPipe;
};

struct Child {
  pid_t pid = -1;
  int in = -1;  // the test's ends of the pipes, -1 where there is none
  int out = -1;
  int err = -1;
};

struct Finished {
  std::string out;
  std::string err;
  int status = 0;  // as waitpid gives it

  bool exitedWith(int code) const;
  bool killedBy(int signalNumber) const;
  std::string describe() const;  // for failure messages
};

Child start(const Launch& launch);

// Writes input to the child (unless its input is not a pipe), closes it,
// reads its output and error to the end and reaps it.
Finished finish(Child& child, const std::string& input = "");

Finished run(const Launch& launch, const std::string& input);

// Writes all of text to fd; false on failure.
bool writeText(int fd, const std::string& text);

// Reads from fd until a line feed arrives or timeout_ms passes; returns
// what was read (empty on timeout or end of file).
std::string readLine(int fd, int timeout_ms = 5000);

// Reaps the child and returns its wait status.
int reap(pid_t pid);

// CPU time, user plus system, the reaped children of this process used.
double childrenCpuSeconds();

// The parts of text between separators (an empty last part is left out):
// the lines of an output, the fields of a csv line.
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace testing_child

#endif  // TESTS_CHILD_H_
