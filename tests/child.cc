/*
 * Runs a program for a test and collects its output and its end. start turns a Launch into a
 * process::Command and hands back a Child holding the pid and the test's pipe ends as bare
 * descriptors. Through these a test may talk with writeText and readLine, and then finish takes
 * the descriptors over, feeds and drains them together, and reaps. run joins start and finish for
 * programs that need no talk in between.
 */
#include "tests/child.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "process/capture.h"
#include "process/read_line.h"
#include "process/reap.h"
#include "process/spawn.h"

extern char** environ;

namespace testing_child {
namespace {

// Long enough for any test on a loaded machine; a child still running then
// is killed, so that a hung test ends.
constexpr auto kLongestRun = std::chrono::seconds(120);

// The longest line readLine takes: longer than any answer.
constexpr std::size_t kLongestLine = 1 << 20;

// Both special settings are negative, so neither can be mistaken for a real descriptor number.
process::Stdio stdioFor(int setting) {
  if (setting == kPipe) return process::Stdio::pipe();
  if (setting == kClosed) return process::Stdio::closed();
  return process::Stdio::descriptor(setting);
}

// Ours without TZ and without the names the launch sets, then its settings.
std::vector<std::string> environmentFor(const Launch& launch) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string setting = *entry;
    // The name keeps its "=", so a launch that sets HOME= replaces HOME alone and leaves a longer
    // name such as HOMEDIR in place.
    const std::string name = setting.substr(0, setting.find('=') + 1);
    bool replaced = name == "TZ=";
    for (const std::string& own : launch.environment) replaced |= own.rfind(name, 0) == 0;
    if (!replaced) environment.push_back(setting);
  }
  // Added after the filter, which looks only at our own entries, so a TZ given by the launch still
  // reaches the child.
  environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
  return environment;
}

}  // namespace

bool Finished::exitedWith(int code) const {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool Finished::killedBy(int signalNumber) const {
  return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

std::string Finished::describe() const {
  std::string what = WIFEXITED(status)     ? "exit " + std::to_string(WEXITSTATUS(status))
                     : WIFSIGNALED(status) ? std::string("signal ") + strsignal(WTERMSIG(status))
                                           : "status " + std::to_string(status);
  return what + ", stdout \"" + out.substr(0, 200) + "\", stderr \"" + err.substr(0, 200) + "\"";
}

Child start(const Launch& launch) {
  process::Command command;
  command.argv = {launch.program};
  command.argv.insert(command.argv.end(), launch.arguments.begin(), launch.arguments.end());
  command.in = stdioFor(launch.in);
  command.out = stdioFor(launch.out);
  command.err = stdioFor(launch.err);
  command.ignoredSignals = launch.ignored;
  command.blockedSignals = launch.blocked;
  command.environment = environmentFor(launch);
  process::Spawned spawned = process::spawn(command);
  if (spawned.error != 0) {
    // No test goes on without its child: say why and stop here.
    std::fprintf(stderr, "cannot start %s: %s\n", launch.program.c_str(),
                 std::strerror(spawned.error));
    std::abort();
  }
  Child child;
  child.pid = spawned.pid;
  // Child has no destructor: from here the descriptors stay open until finish takes them or the
  // test closes them.
  child.in = spawned.in.release();
  child.out = spawned.out.release();
  child.err = spawned.err.release();
  return child;
}

bool writeText(int fd, const std::string& text) {
  return stream::writeAll(fd, text.data(), text.size()) == 0;
}

std::string readLine(int fd, int timeout_ms) {
  std::string text;
  const process::Deadline deadline = process::Clock::now() + std::chrono::milliseconds(timeout_ms);
  process::LineReadOptions options;
  // Nothing is kept between calls, so bytes taken past the line feed would be lost to the next
  // reader of fd.
  options.chunk = 1;  // a byte at a time: never past the line
  const process::LineResult line = process::readLine(fd, text, kLongestLine, deadline, options);
  // The line feed is put back, so an empty line ("\n") differs from no line at all ("").
  return line.kind == process::LineResult::Kind::line ? line.line + "\n" : "";
}

// Packs the ending back into a wait status, so that the W* macros in Finished can read it: exit
// code 3 becomes 0x300, signal 9 becomes 9. The -1 for another ending counts as neither.
int reap(pid_t pid) {
  const process::Ending ending = process::reap(pid);
  if (ending.kind == process::Ending::Kind::exited) return W_EXITCODE(ending.code, 0);
  if (ending.kind == process::Ending::Kind::signaled) return W_EXITCODE(0, ending.code);
  return -1;
}

Finished finish(Child& child, const std::string& input) {
  // Feed input and drain output together, so a large exchange cannot stall
  // on a full pipe in either direction.
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  process::Fd in(child.in);
  process::Fd out(child.out);
  process::Fd err(child.err);
  // The caller's Child must not name descriptors that now belong to this call.
  child.in = child.out = child.err = -1;
  const process::Deadline deadline = process::Clock::now() + kLongestRun;
  const process::Captured captured = process::exchange(in, out, err, input, deadline);
  signal(SIGPIPE, previous);
  Finished finished;
  finished.out = captured.out;
  finished.err = captured.err;
  // One deadline covers both the exchange and the wait. On a failure or a late child the group is
  // killed first, since the reap below would otherwise wait for a child that may not end.
  if (captured.error != 0 || !process::awaitEnd(child.pid, -1, deadline)) {
    process::killGroup(child.pid);
  }
  finished.status = reap(child.pid);
  return finished;
}

Finished run(const Launch& launch, const std::string& input) {
  Child child = start(launch);
  return finish(child, input);
}

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  // Seconds and microseconds are summed apart: 1.6 s user and 0.7 s system give 1 + 1300000 / 1e6
  // = 2.3.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Empty parts inside stay: "a,,b" gives three parts, "a," gives one, and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

}  // namespace testing_child
