/*
 * Checks the lookup rules against a small tree of files that the fixture makes anew for each test.
 * The same names are put in several folders with different modes, so the path that comes back
 * tells which folder won and which file was passed over. Two tests at the end need no tree: they
 * look at the running test binary and at the built-in list of names.
 */
#include "bandscore/program_locator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace bandscore {
namespace {

class ProgramLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder a test: ctest runs tests side by side.
    root_ = ::testing::TempDir() + "/bandscore_locator_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Results are not checked: a folder left by an earlier run makes mkdir fail and serves just as
    // well.
    mkdir(root_.c_str(), 0755);
    mkdir((root_ + "/a").c_str(), 0755);
    mkdir((root_ + "/b").c_str(), 0755);
    mkdir((root_ + "/own").c_str(), 0755);
    makeFile("a/plain", 0644);
    makeFile("b/plain", 0755);
    makeFile("a/both", 0755);
    makeFile("b/both", 0755);
    makeFile("own/flatband-100", 0755);
    makeFile("b/flatband-100", 0755);
    makeFile("b/slopecast", 0755);
    mkdir((root_ + "/b/folder").c_str(), 0755);
  }

  void makeFile(const std::string& name, mode_t mode) {
    const std::string path = root_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n";
    // The mode is set explicitly because a file made by ofstream gets no execute permission and is
    // subject to the umask.
    chmod(path.c_str(), mode);
  }

  std::string root_;
};

TEST_F(ProgramLocatorTest, SearchesThePathInOrder) {
  const std::string path = root_ + "/a:" + root_ + "/b";
  EXPECT_EQ(findInPath("both", path), root_ + "/a/both");
  EXPECT_EQ(findInPath("plain", path), root_ + "/b/plain");  // a/plain is not executable
  EXPECT_EQ(findInPath("folder", path), "");                 // not a regular file
  EXPECT_EQ(findInPath("missing", path), "");
}

TEST_F(ProgramLocatorTest, WordsWithASlashArePaths) {
  const std::string path = root_ + "/b";
  EXPECT_EQ(locateProgram(root_ + "/a/both", path).path, root_ + "/a/both");
  EXPECT_EQ(locateProgram(root_ + "/a/plain", path).path, "");
  EXPECT_EQ(locateProgram("both", path).path, root_ + "/b/both");
  EXPECT_EQ(locateProgram("both", path).label, "both");
  EXPECT_EQ(locateProgram("", path).path, "");
}

TEST_F(ProgramLocatorTest, DefaultsComeFromOwnFolderFirst) {
  const std::string path = root_ + "/b";
  EXPECT_EQ(locateDefault("flatband-100", root_ + "/own", path).path, root_ + "/own/flatband-100");
  EXPECT_EQ(locateDefault("slopecast", root_ + "/own", path).path, root_ + "/b/slopecast");
  // SetUp makes no file called pearsight, so the path is empty, yet the label must still be there
  // for the reports.
  EXPECT_EQ(locateDefault("pearsight", root_ + "/own", path).path, "");
  EXPECT_EQ(locateDefault("pearsight", root_ + "/own", path).label, "pearsight");
}

TEST(ProgramLocator, OwnFolderHoldsThisTest) {
  const std::string folder = ownFolder();
  ASSERT_FALSE(folder.empty());
  // Holds only when the test binary is itself named bandscore_test, since ownFolder gives the
  // folder of the running executable.
  EXPECT_TRUE(isExecutableFile(folder + "/bandscore_test"));
}

TEST(ProgramLocator, DefaultProgramsAreTheFour) {
  EXPECT_EQ(defaultProgramNames(),
            (std::vector<std::string>{"flatband-1000", "flatband-100", "pearsight", "slopecast",
                                      "adaptband"}));
}

}  // namespace
}  // namespace bandscore
