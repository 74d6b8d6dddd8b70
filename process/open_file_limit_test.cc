#include "process/open_file_limit.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "process/capture.h"
#include "process/testing.h"

namespace process {
namespace {

// Each case runs in a process of its own (a death test): the limits are the
// process's. 0 when it holds, else the step that failed.
int raisedAndGivenBack() {
  rlimit low{};
  if (getrlimit(RLIMIT_NOFILE, &low) != 0 || low.rlim_max < 128) return 2;
  low.rlim_cur = 100;
  if (setrlimit(RLIMIT_NOFILE, &low) != 0) return 3;
  if (raiseOpenFileLimit() != 0) return 4;
  rlimit now{};
  if (getrlimit(RLIMIT_NOFILE, &now) != 0 || now.rlim_cur != low.rlim_max) return 5;
  const std::optional<rlimit> given = limitForChildren();
  if (!given.has_value() || given->rlim_cur != 100) return 6;
  // A child sees the limit the program was given.
  Command command;
  command.argv = {"/bin/sh", "-c", "ulimit -n"};
  command.out = Stdio::pipe();
  const Finished shell = runCaptured(command, "", Clock::now() + std::chrono::seconds(30));
  return shell.captured.out == "100\n" ? 0 : 7;
}

int roomForChildren() {
  struct Case {
    rlim_t soft;
    std::size_t wanted;
  };
  // Open now, with the one that counts them ("." and ".." aside).
  const auto open = static_cast<std::size_t>(testing::openFdCount() - 2);
  for (const Case c : {Case{64, 1000}, Case{1024, 1000}, Case{1024, 3}, Case{20, 5}}) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 2;
    files.rlim_cur = c.soft;
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) return 3;
    const std::size_t used = open + kSpareDescriptors;
    const std::size_t room = c.soft > used ? (c.soft - used) / kDescriptorsPerChild : 0;
    const std::size_t expected = std::max<std::size_t>(1, std::min(c.wanted, room));
    if (childrenWithinLimit(c.wanted) != expected) return 4;
  }
  return 0;
}

TEST(OpenFileLimit, RaisedToTheHardLimitAndGivenBackToChildren) {
  EXPECT_EXIT(exit(raisedAndGivenBack()), ::testing::ExitedWithCode(0), "");
}

TEST(OpenFileLimit, ChildrenWithinLimitLeaveRoomForEachChildsDescriptors) {
  EXPECT_EXIT(exit(roomForChildren()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace process
