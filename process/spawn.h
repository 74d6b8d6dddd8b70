// spawn: the one way this project starts a program. An argument vector, no
// shell; the child's standard streams each a pipe to us, inherited, /dev/null,
// a given descriptor or closed; every other descriptor is close-on-exec. The
// child starts with every signal at its default action and none blocked
// (unless the command names some to leave ignored or blocked), in a process
// group of its own on request.
#ifndef PROCESS_SPAWN_H_
#define PROCESS_SPAWN_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "process/fd.h"

namespace process {

// What one of the child's standard streams is.
struct Stdio {
  enum class Kind { inherit, pipe, null, descriptor, closed };
  Kind kind = Kind::inherit;
  int fd = -1;  // for descriptor: ours, duplicated into the child

  static Stdio inherit() { return {Kind::inherit, -1}; }
  static Stdio pipe() { return {Kind::pipe, -1}; }
  static Stdio null() { return {Kind::null, -1}; }
  static Stdio descriptor(int fd) { return {Kind::descriptor, fd}; }
  static Stdio closed() { return {Kind::closed, -1}; }
};

struct Command {
  // argv[0] is the program: a path, or with searchPath a name without a
  // slash looked up in PATH as a shell would.
  std::vector<std::string> argv;
  bool searchPath = false;
  bool ownGroup = false;  // a process group of its own, with the child's id
  Stdio in;
  Stdio out;
  Stdio err;
  std::vector<int> ignoredSignals;  // left ignored in the child
  std::vector<int> blockedSignals;  // left blocked in the child
  // The child's whole environment, "NAME=value" each; ours when not given.
  std::optional<std::vector<std::string>> environment;
};

struct Spawned {
  int error = 0;  // 0, or the errno value of why the program did not start
  pid_t pid = -1;
  Fd in;         // our end of the child's standard input, when a pipe
  Fd out;        // our end of its standard output, when a pipe
  Fd err;        // our end of its standard error, when a pipe
  Fd exitWatch;  // readable once the child has ended; invalid where the
                 // system cannot tell (then poll in steps)
};

// Starts the command. On failure (the program missing, not executable, a
// descriptor or process limit) nothing is left running: error says why.
// A started child is in the table of live children (live_children.h) until
// it is reaped.
Spawned spawn(const Command& command);

// Resolves a program name as execvp would, without running it: a name with
// a slash is itself; else the first executable regular file of that name in
// the folders of path. Empty when there is none.
std::string searchIn(const std::string& path, const std::string& name);

}  // namespace process

#endif  // PROCESS_SPAWN_H_
