#include "adaptband/monitor/state_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace adaptband {
namespace {

class StateLockTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/state_lock_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/state";
  }
  void TearDown() override {
    for (const char* name : {"/state", "/state.lock", "/target", "/long"}) {
      (void)unlink((folder_ + name).c_str());
    }
    (void)rmdir(folder_.c_str());
  }
  std::string folder_;
  std::string path_;
};

// One holder at a time, in this process as in another: the lock is on the
// open file, and goes with it.
TEST_F(StateLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  {
    StateLock first;
    ASSERT_EQ(first.take(path_), "");
    StateLock second;
    EXPECT_EQ(
        second.take(path_),
        "state file " + path_ + " is in use by another process (which holds " + path_ + ".lock)");
  }
  StateLock third;
  EXPECT_EQ(third.take(path_), "");
  struct stat status {};
  ASSERT_EQ(lstat((path_ + ".lock").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_NE(access(path_.c_str(), F_OK), 0) << "the state itself is not made";
}

// Where no state could be saved, the run is refused before it reads: each
// with one line that names the cause.
TEST_F(StateLockTest, WhereNoStateCanBeSavedItIsRefused) {
  ASSERT_EQ(symlink("target", (folder_ + "/long").c_str()), 0);
  const struct {
    std::string path;
    std::string cause;
  } cases[] = {
      {folder_ + "/missing/state", "No such file or directory"},
      // Its lock's name fits in a name (255 bytes), the temporary's does not.
      {folder_ + "/" + std::string(248, 's'), "File name too long"},
      {folder_ + "/long", "it is a symbolic link"},
  };
  for (const auto& c : cases) {
    StateLock lock;
    const std::string fault = lock.take(c.path);
    EXPECT_NE(fault.find(c.cause), std::string::npos) << fault;
    EXPECT_EQ(fault.find('\n'), std::string::npos);
  }
  (void)unlink((folder_ + "/" + std::string(248, 's') + ".lock").c_str());
  // A lock that is a link or a FIFO is not opened through.
  ASSERT_EQ(symlink("target", (path_ + ".lock").c_str()), 0);
  StateLock linked;
  EXPECT_EQ(linked.take(path_),
            "cannot lock the state file " + path_ + ": " + path_ + ".lock is a symbolic link");
  EXPECT_NE(access((folder_ + "/target").c_str(), F_OK), 0);
  ASSERT_EQ(unlink((path_ + ".lock").c_str()), 0);
  ASSERT_EQ(mkfifo((path_ + ".lock").c_str(), 0600), 0);
  StateLock fifo;
  EXPECT_EQ(fifo.take(path_),
            "cannot lock the state file " + path_ + ": " + path_ + ".lock is not a regular file");
}

}  // namespace
}  // namespace adaptband
