/*
 * Starts real children through spawn and compares what they received with what the command asked
 * for. Most tests run the probe program, which writes its descriptors, signal state, process group
 * and arguments to a file; the child is reaped before that file is read, so the report is
 * complete. Small helpers turn descriptors and report lines into text that can be compared. Tests
 * that change this process's own streams or signals put them back before checking the report. The
 * fixture checks after each of its tests that no child and no extra descriptor is left.
 */
#include "process/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "process/reap.h"
#include "process/testing.h"

namespace process {
namespace {

class SpawnTest : public ::testing::Test {
 protected:
  // The count includes the directory entries "." and ".." and the handle used for counting; the
  // same excess is in the later count, so it cancels out.
  void SetUp() override { fdsBefore_ = testing::openFdCount(); }
  void TearDown() override {
    // The test body's locals are destroyed before TearDown runs, so a descriptor still open here
    // is a leak, not one a local Fd holds.
    EXPECT_TRUE(testing::noChildLeft());
    EXPECT_EQ(testing::openFdCount(), fdsBefore_);
  }

  // Runs `probe report FILE` with the command's settings; the report.
  std::string report(Command command) {
    const std::string path = reportPath();
    // A test may call this more than once with the same path; a report left from an earlier call
    // must not pass for this one's.
    std::remove(path.c_str());
    // Put in front, so whatever argv the test set follows the path and comes back as the report's
    // "arg" lines.
    command.argv.insert(command.argv.begin(), {PROCESS_PROBE, "report", path});
    Spawned child = spawn(command);
    EXPECT_EQ(child.error, 0);
    // The ASSERT macros only work in void functions, so the failure is recorded above and this
    // return keeps pid -1 away from reap.
    if (child.error != 0) return "";
    const Ending ending = reap(child.pid);
    EXPECT_TRUE(ending.exitedWith(0)) << ending.code;
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Named after the test and this process: tests run side by side.
  static std::string reportPath() {
    return ::testing::TempDir() + "process_report_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

 private:
  int fdsBefore_ = 0;
};

// What a descriptor is open on, from its /proc link: a path, or "pipe:[N]", where both ends of one
// pipe carry the same N. That lets a test match our end with the child's. Empty when the
// descriptor is not open.
std::string linkOf(int fd) {
  char target[4096] = {};
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

// Must stay the same as the line format the probe writes for a descriptor.
std::string fdLine(int fd, const std::string& target) {
  return "fd " + std::to_string(fd) + " " + target + "\n";
}

// The report's lines that start with prefix.
std::string linesOf(const std::string& report, const std::string& prefix) {
  std::istringstream lines(report);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    // rfind from position 0 can only match at the start. Callers end the prefix with a blank, so
    // that "fd 1 " does not also pick up descriptor 10.
    if (line.rfind(prefix, 0) == 0) found += line + "\n";
  }
  return found;
}

TEST_F(SpawnTest, EachStandardStreamAsAsked) {
  const std::string filePath =
      ::testing::TempDir() + "process_spawn_given_" + std::to_string(getpid());
  // Close-on-exec on our side, yet the child's duplicate must be open. Write-only will do even for
  // standard input, since the probe looks at the link and reads nothing.
  const Fd given(open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(given.valid());
  const Stdio kinds[] = {Stdio::inherit(), Stdio::pipe(), Stdio::null(),
                         Stdio::descriptor(given.get()), Stdio::closed()};
  for (int stream = 0; stream < 3; ++stream) {
    for (const Stdio& kind : kinds) {
      // Fifteen children share this path one after another. No removal is needed: the probe
      // truncates the file, and it exits with 0 only once the report is written.
      const std::string path = reportPath();
      Command command;
      command.argv = {PROCESS_PROBE, "report", path};
      Stdio* slot[] = {&command.in, &command.out, &command.err};
      *slot[stream] = kind;
      const Spawned child = spawn(command);
      ASSERT_EQ(child.error, 0);
      const Fd* ours[] = {&child.in, &child.out, &child.err};
      for (const Fd* fd : ours) {
        // Only the stream asked for as a pipe gives us an end; the other two must stay invalid.
        EXPECT_EQ(fd->valid(), fd == ours[stream] && kind.kind == Stdio::Kind::pipe);
      }
      const std::string pipeTarget = ours[stream]->valid() ? linkOf(ours[stream]->get()) : "";
      ASSERT_TRUE(reap(child.pid).exitedWith(0));
      std::ifstream file(path);
      std::stringstream text;
      text << file.rdbuf();
      std::string expected;
      switch (kind.kind) {
        case Stdio::Kind::inherit:
          expected = fdLine(stream, linkOf(stream));
          break;
        case Stdio::Kind::pipe:
          expected = fdLine(stream, pipeTarget);  // the same pipe as our end
          EXPECT_EQ(pipeTarget.rfind("pipe:", 0), 0u);
          break;
        case Stdio::Kind::null:
          expected = fdLine(stream, "/dev/null");
          break;
        case Stdio::Kind::descriptor:
          expected = fdLine(stream, linkOf(given.get()));
          break;
        // Nothing is expected. The probe's own directory handle may take the free number, but the
        // report leaves that handle out.
        case Stdio::Kind::closed:
          break;
      }
      EXPECT_EQ(linesOf(text.str(), "fd " + std::to_string(stream) + " "), expected)
          << "stream " << stream << " kind " << static_cast<int>(kind.kind);
    }
  }
}

TEST_F(SpawnTest, NoOtherDescriptorReachesTheChild) {
  // Ours, inheritable or not, stay here: only 0, 1 and 2 are open there.
  const Fd inheritable(open("/dev/null", O_RDONLY));
  // Opened without O_CLOEXEC, so it would cross an exec by itself and show in the report under its
  // own number.
  ASSERT_TRUE(inheritable.valid());
  Command command;
  command.in = Stdio::pipe();
  command.out = Stdio::null();
  command.err = Stdio::null();
  const std::string text = report(command);
  EXPECT_EQ(linesOf(text, "fd "),
            linesOf(text, "fd 0 ") + linesOf(text, "fd 1 ") + linesOf(text, "fd 2 "));
  // Without this an empty report would pass the comparison above, with nothing on both sides.
  EXPECT_NE(linesOf(text, "fd 0 "), "");
}

TEST_F(SpawnTest, StandardStreamsGivenAsEachOther) {
  // The child's input is our standard output's descriptor, and its output
  // our standard input's: placing one must not overwrite the other.
  Pipe a;
  Pipe b;
  ASSERT_EQ(makePipe(a), 0);
  ASSERT_EQ(makePipe(b), 0);
  const std::string aTarget = linkOf(a.readEnd.get());
  const std::string bTarget = linkOf(b.writeEnd.get());
  // Moved to 0 and 1 in the test process for the time of the spawn.
  const Fd savedIn(fcntl(0, F_DUPFD_CLOEXEC, 3));
  const Fd savedOut(fcntl(1, F_DUPFD_CLOEXEC, 3));
  ASSERT_TRUE(savedIn.valid() && savedOut.valid());
  ASSERT_EQ(dup2(b.writeEnd.get(), 0), 0);
  ASSERT_EQ(dup2(a.readEnd.get(), 1), 1);
  Command command;
  // Descriptor 1 is now a's read end and 0 is b's write end. Copying 1 onto 0 first would lose b,
  // and both of the child's streams would then show a.
  command.in = Stdio::descriptor(1);
  command.out = Stdio::descriptor(0);
  const std::string text = report(command);
  // Put back before the checks below, so that a failure message goes to the real standard output.
  ASSERT_EQ(dup2(savedIn.get(), 0), 0);
  ASSERT_EQ(dup2(savedOut.get(), 1), 1);
  EXPECT_EQ(linesOf(text, "fd 0 "), fdLine(0, aTarget));
  EXPECT_EQ(linesOf(text, "fd 1 "), fdLine(1, bTarget));
}

TEST_F(SpawnTest, AStandardStreamGivenAsItselfIsKeptThoughCloseOnExec) {
  // Placed where it is, with no copy: it must still reach the program.
  Pipe a;
  ASSERT_EQ(makePipe(a), 0);
  const std::string aTarget = linkOf(a.writeEnd.get());
  const Fd savedOut(fcntl(1, F_DUPFD_CLOEXEC, 3));
  ASSERT_TRUE(savedOut.valid());
  // dup3 sets close-on-exec on descriptor 1 itself. Duplicating onto another number clears that
  // flag, but dup2(1, 1) changes nothing, so the flag must be cleared some other way or exec
  // closes the stream.
  ASSERT_EQ(dup3(a.writeEnd.get(), 1, O_CLOEXEC), 1);
  Command command;
  command.out = Stdio::descriptor(1);
  const std::string text = report(command);
  ASSERT_EQ(dup2(savedOut.get(), 1), 1);
  EXPECT_EQ(linesOf(text, "fd 1 "), fdLine(1, aTarget));
}

struct SignalCase {
  std::vector<int> ignored;  // by the command
  std::vector<int> blocked;
  std::string expected;  // as the probe reports them, by signal number
};

TEST_F(SpawnTest, SignalsStartAtTheirDefaultsUnlessTheCommandSays) {
  // This process ignores, blocks and handles signals of its own; none of
  // that reaches the child.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction handle {};
  handle.sa_handler = [](int) {};
  struct sigaction oldPipe {};
  struct sigaction oldUsr1 {};
  struct sigaction oldUsr2 {};
  // An ignored signal stays ignored across exec, while a handled one goes back to its default;
  // SIGPIPE and SIGUSR1 therefore show whether the child's actions are reset.
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &oldPipe), 0);
  ASSERT_EQ(sigaction(SIGUSR1, &ignore, &oldUsr1), 0);
  ASSERT_EQ(sigaction(SIGUSR2, &handle, &oldUsr2), 0);
  sigset_t mask;
  sigset_t oldMask;
  sigemptyset(&mask);
  // The blocked mask also survives exec. SIGUSR2 is both handled and blocked here, so its block
  // must be lifted separately.
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGUSR2);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &mask, &oldMask), 0);

  const std::string ignoredPipe = "ignored " + std::to_string(SIGPIPE) + "\n";
  const std::string blockedHup = "blocked " + std::to_string(SIGHUP) + "\n";
  const std::string ignoredInt = "ignored " + std::to_string(SIGINT) + "\n";
  // The probe walks the signals in rising number, so the last case expects "blocked 1" before
  // "ignored 2". The first expects no line at all, despite what this process ignores and blocks.
  const SignalCase cases[] = {
      {{}, {}, ""},
      {{SIGPIPE}, {}, ignoredPipe},
      {{}, {SIGHUP}, blockedHup},
      {{SIGINT}, {SIGHUP}, blockedHup + ignoredInt},  // SIGHUP is 1, SIGINT 2
  };
  std::vector<std::string> reports;
  for (const SignalCase& c : cases) {
    Command command;
    command.ignoredSignals = c.ignored;
    command.blockedSignals = c.blocked;
    reports.push_back(report(command));
  }
  // Unblocked while the test's handler is still installed, so a SIGUSR2 that arrived meanwhile
  // runs that handler and not the old action.
  ASSERT_EQ(sigprocmask(SIG_SETMASK, &oldMask, nullptr), 0);
  ASSERT_EQ(sigaction(SIGPIPE, &oldPipe, nullptr), 0);
  ASSERT_EQ(sigaction(SIGUSR1, &oldUsr1, nullptr), 0);
  ASSERT_EQ(sigaction(SIGUSR2, &oldUsr2, nullptr), 0);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    std::string signals;
    std::istringstream lines(reports[i]);
    for (std::string line; std::getline(lines, line);) {
      // Both kinds are gathered in one pass to keep the report's order; two calls of linesOf would
      // regroup them.
      if (line.rfind("ignored ", 0) == 0 || line.rfind("blocked ", 0) == 0) signals += line + "\n";
    }
    EXPECT_EQ(signals, cases[i].expected) << "case " << i;
  }
}

TEST_F(SpawnTest, ArgumentsArriveAsGivenWithoutAShell) {
  Command command;
  // A shell would split, expand, cut, drop or glob these, in that order.
  command.argv = {"two words", "$HOME", "a;b", "", "*"};
  EXPECT_EQ(linesOf(report(command), "arg "), "arg two words\narg $HOME\narg a;b\narg \narg *\n");
}

TEST_F(SpawnTest, AProgramGivenApartLeavesArgvZeroAsWritten) {
  const std::string path = reportPath();
  std::remove(path.c_str());
  Command command;
  command.program = PROCESS_PROBE;
  command.argv = {"probe as typed", "report", path};
  command.searchPath = true;  // a program given is never looked up
  const Spawned child = spawn(command);
  ASSERT_EQ(child.error, 0);
  EXPECT_TRUE(reap(child.pid).exitedWith(0));
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(linesOf(text.str(), "argv0 "), "argv0 probe as typed\n");
}

TEST_F(SpawnTest, OwnProcessGroupOnRequest) {
  Command command;
  EXPECT_EQ(linesOf(report(command), "group "), "group parent's\n");
  // report takes the command by value, so the probe arguments it inserted are not in this one and
  // it can be used again.
  command.ownGroup = true;
  EXPECT_EQ(linesOf(report(command), "group "), "group own\n");
}

TEST_F(SpawnTest, TheEnvironmentWhenGivenIsAllTheChildHas) {
  Command command;
  command.argv = {"/usr/bin/env"};
  command.environment = std::vector<std::string>{"A=1", "B=two words"};
  command.out = Stdio::pipe();
  Spawned child = spawn(command);
  ASSERT_EQ(child.error, 0);
  std::string text;
  char buffer[256];
  // Read to the end before reaping: a child blocked on a full pipe would never end. The end comes
  // only when no write end is open, so spawn must not leave one open here.
  for (ssize_t got; (got = read(child.out.get(), buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  child.out.reset();
  EXPECT_TRUE(reap(child.pid).exitedWith(0));
  EXPECT_EQ(text, "A=1\nB=two words\n");
}

TEST_F(SpawnTest, FailuresAreErrnoValuesAndLeaveNothingRunning) {
  const std::string notExecutable =
      ::testing::TempDir() + "process_not_executable_" + std::to_string(getpid());
  { std::ofstream(notExecutable) << "#!/bin/sh\n"; }
  // A proper script without an execute bit, so the refusal comes from its permissions and not from
  // its contents.
  ASSERT_EQ(chmod(notExecutable.c_str(), 0644), 0);
  struct Case {
    Command command;
    int error;
  };
  Command missing;
  missing.argv = {"/nonexistent/program"};
  Command notRunnable;
  notRunnable.argv = {notExecutable};
  Command folder;
  // A folder can have execute bits, which there mean search permission, and still cannot be run.
  folder.argv = {"/tmp"};
  Command unknownName;
  unknownName.argv = {"no-such-program-anywhere"};
  unknownName.searchPath = true;
  Command empty;
  Command badDescriptor;
  badDescriptor.argv = {"/bin/true"};
  badDescriptor.in = Stdio::descriptor(-1);
  const Case cases[] = {{missing, ENOENT},     {notRunnable, EACCES}, {folder, EACCES},
                        {unknownName, ENOENT}, {empty, EINVAL},       {badDescriptor, EBADF}};
  for (const Case& c : cases) {
    Command command = c.command;
    // Pipes are requested so that a failed start has descriptors to give back, which the fixture's
    // count checks. The case with the bad descriptor keeps its input, as that is its fault.
    command.in = c.command.in.kind == Stdio::Kind::inherit ? Stdio::pipe() : c.command.in;
    command.out = Stdio::pipe();
    const Spawned child = spawn(command);
    EXPECT_EQ(child.error, c.error) << (command.argv.empty() ? "" : command.argv[0]);
    EXPECT_EQ(child.pid, -1);
    EXPECT_FALSE(child.in.valid() || child.out.valid() || child.exitWatch.valid());
  }
}

TEST(SearchIn, FindsExecutableFilesAsAShellWould) {
  const std::string folder = ::testing::TempDir() + "process_search_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/tool").c_str(), 0755);  // a folder named like the program
  { std::ofstream(folder + "/data") << "x"; }
  ASSERT_EQ(chmod((folder + "/data").c_str(), 0644), 0);
  // The missing folder is passed over, and the first match wins over a later one in /usr/bin.
  EXPECT_EQ(searchIn("/nonexistent:/bin:/usr/bin", "sh"), "/bin/sh");
  EXPECT_EQ(searchIn(folder + ":/bin", "sh"), "/bin/sh");
  // The folder's search bits would satisfy a bare execute check, so the match must also be a
  // regular file.
  EXPECT_EQ(searchIn(folder, "tool"), "");
  EXPECT_EQ(searchIn(folder, "data"), "");
  // A name with a slash comes back unchanged, whether or not such a file exists.
  EXPECT_EQ(searchIn("/bin", "./relative/name"), "./relative/name");
  // An empty name must not resolve to the folder itself.
  EXPECT_EQ(searchIn("/bin", ""), "");
}

}  // namespace
}  // namespace process
