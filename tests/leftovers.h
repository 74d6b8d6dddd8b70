// Helpers for the end-to-end tests of what bandwrap and bandscore leave
// behind: the process a fake started outside its group (the fake
// predictor's mode escape), the fake's own group, and the settings those
// tests run in.
#ifndef TESTS_LEFTOVERS_H_
#define TESTS_LEFTOVERS_H_

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "process/testing.h"

namespace leftovers {

using Clock = std::chrono::steady_clock;

// Generous: the machine may be loaded; no test waits this long when it passes.
constexpr auto kPatience = std::chrono::seconds(60);

// The test process adopts what the programs leave behind (so that a process
// left running shows up, and is reaped, here rather than in init), a write
// to a closed pipe is an error, and a program ended by SIGQUIT dumps no core.
class Settled : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    signal(SIGPIPE, SIG_IGN);
    const rlimit noCore{0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  }
};
// One for each test program that includes this header.
inline ::testing::Environment* const kSettled = ::testing::AddGlobalTestEnvironment(new Settled);

// Reaps whatever of ours has ended (orphans adopted by the test).
inline void reapOrphans() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// A file a fake writes a process id to, named for the test; removed at the end.
class IdFile {
 public:
  explicit IdFile(const std::string& what)
      : path_(::testing::TempDir() + "/" + what + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pid") {
    unlink(path_.c_str());
  }
  ~IdFile() { unlink(path_.c_str()); }
  IdFile(const IdFile&) = delete;
  IdFile& operator=(const IdFile&) = delete;

  const std::string& path() const { return path_; }

  // The id once written whole; -1 if it never is within kPatience.
  pid_t await() const {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      std::ifstream file(path_);
      std::string text;
      if (std::getline(file, text) && !file.eof()) return static_cast<pid_t>(std::stol(text));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  std::string path_;
};

// True once pid has ended and been reaped by whoever it belonged to; kills
// it (to clean up) when it still runs after kPatience.
inline bool gone(pid_t pid) {
  if (pid <= 1) return false;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    reapOrphans();
    if (!process::testing::isAlive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  reapOrphans();
  return false;
}

// True once no process of the group is left; kills the group (to clean up)
// when one still runs after kPatience.
inline bool groupGone(pid_t group) {
  if (group <= 1) return false;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    reapOrphans();
    if (process::testing::liveMembers(group) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-group, SIGKILL);
  reapOrphans();
  return false;
}

}  // namespace leftovers

#endif  // TESTS_LEFTOVERS_H_
