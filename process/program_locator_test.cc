/*
 * Checks the lookup against real files in a small folder tree that the fixture builds for each
 * test. The folders a and b serve as the search path and own stands in for the program's folder,
 * with some names present in several of them so that the order of lookup shows. A table drives
 * locateCommand through successes and failures and compares label, path and error text. The last
 * test uses the real executable instead of the tree.
 */
#include "process/program_locator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "process/spawn.h"

namespace process {
namespace {

class ProgramLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder a test: ctest runs tests side by side.
    root_ = ::testing::TempDir() + "/bandscore_locator_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The results of mkdir are not checked: a folder left by an earlier run is simply used again,
    // and makeFile rewrites its files.
    mkdir(root_.c_str(), 0755);
    mkdir((root_ + "/a").c_str(), 0755);
    mkdir((root_ + "/b").c_str(), 0755);
    mkdir((root_ + "/own").c_str(), 0755);
    makeFile("a/plain", 0644);
    makeFile("b/plain", 0755);
    makeFile("a/both", 0755);
    makeFile("b/both", 0755);
    // The same name is in own and b, so a result from own proves that the program's folder comes
    // before the search path.
    makeFile("own/flatband-100", 0755);
    makeFile("b/flatband-100", 0755);
    makeFile("b/slopecast", 0755);
    mkdir((root_ + "/b/folder").c_str(), 0755);
  }

  void makeFile(const std::string& name, mode_t mode, const std::string& text = "#!/bin/sh\n") {
    const std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    // Sets the exact mode, which creation alone would leave to the umask. The temporary stream
    // above is already closed here, so the text is on file.
    chmod(path.c_str(), mode);
  }

  // text with each "ROOT" replaced by the test's folder.
  std::string withRoot(std::string text) const {
    // The search resumes at the inserted text, so root_ must not itself contain the marker, or the
    // loop would not end.
    for (std::size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at)) {
      text.replace(at, 4, root_);
    }
    return text;
  }

  std::string root_;
};

TEST_F(ProgramLocatorTest, SearchesThePathInOrder) {
  const std::string path = root_ + "/a:" + root_ + "/b";
  EXPECT_EQ(searchIn(path, "both"), root_ + "/a/both");
  EXPECT_EQ(searchIn(path, "plain"), root_ + "/b/plain");  // a/plain is not executable
  EXPECT_EQ(searchIn(path, "folder"), "");                 // not a regular file
  EXPECT_EQ(searchIn(path, "missing"), "");
}

struct LocateCase {
  const char* command;
  const char* path;   // under root_, "" for none
  const char* error;  // with root_ written as ROOT
};

// Files with the execute bit pass the lookup whatever they hold, so the errors for the files made
// here come from the later start check.
TEST_F(ProgramLocatorTest, FindsAndChecksEveryCommand) {
  makeFile("b/data", 0755, "1 2 3\n");
  makeFile("b/empty", 0755, "");
  makeFile("b/badshebang", 0755, "#!/nonexistent/sh\n");
  // The carriage return counts as part of the interpreter's name, which is why the expected
  // message shows it as \x0d.
  makeFile("b/crshebang", 0755, "#!/bin/sh\r\n");
  makeFile("b/noshebang", 0755, "#!\n");
  makeFile("b/spaced", 0755, "#! /bin/sh -e\n");
  // Two literals, because a hex escape takes in every hex digit after it and would swallow the E.
  makeFile("b/elf", 0755,
           "\x7f"
           "ELF");
  // A bare name that is not found leaves path empty, while a word with a slash keeps its path even
  // when the file cannot be started.
  const LocateCase cases[] = {
      {"both", "/a/both", ""},
      {"plain", "/b/plain", ""},  // a/plain is not executable
      {"flatband-100", "/own/flatband-100", ""},
      {"slopecast -x 'y z'", "/b/slopecast", ""},
      {"spaced", "/b/spaced", ""},
      {"elf", "/b/elf", ""},
      {"ROOT/a/both", "/a/both", ""},
      {"missing", "", "missing: program not found beside bandscore or on PATH"},
      {"folder", "", "folder: program not found beside bandscore or on PATH"},
      {"ROOT/a/plain", "/a/plain", "cannot start ROOT/a/plain: Permission denied"},
      {"ROOT/b/folder", "/b/folder", "cannot start ROOT/b/folder: Is a directory"},
      {"ROOT/b/none", "/b/none", "cannot start ROOT/b/none: No such file or directory"},
      {"data", "/b/data", "cannot start ROOT/b/data: Exec format error"},
      {"empty", "/b/empty", "cannot start ROOT/b/empty: Exec format error"},
      {"noshebang", "/b/noshebang", "cannot start ROOT/b/noshebang: Exec format error"},
      {"badshebang", "/b/badshebang",
       "cannot start ROOT/b/badshebang: bad interpreter \"/nonexistent/sh\": No such file or "
       "directory"},
      {"crshebang", "/b/crshebang",
       "cannot start ROOT/b/crshebang: bad interpreter \"/bin/sh\\x0d\": No such file or "
       "directory"},
      {"both 'x", "", "-p \"both 'x\": unbalanced single quote"},
      {"", "", "-p \"\": no program named"},
  };
  const std::string path = root_ + "/a:" + root_ + "/b";
  for (const LocateCase& c : cases) {
    const std::string command = withRoot(c.command);
    const ProgramLocation found = locateCommand(command, root_ + "/own", path);
    EXPECT_EQ(found.label, command);
    // An empty expected path must stay empty; prefixing it would demand root_ itself.
    EXPECT_EQ(found.path, *c.path == '\0' ? "" : root_ + c.path) << c.command;
    EXPECT_EQ(found.error, withRoot(c.error)) << c.command;
  }
}

TEST_F(ProgramLocatorTest, KeepsTheWordsAsWritten) {
  // The quoted pair with nothing inside must survive as an empty last argument.
  const ProgramLocation found =
      locateCommand("slopecast -c 0.9 'two words' \"\"", root_ + "/own", root_ + "/b");
  EXPECT_EQ(found.path, root_ + "/b/slopecast");
  EXPECT_EQ(found.argv, (std::vector<std::string>{"slopecast", "-c", "0.9", "two words", ""}));
}

TEST_F(ProgramLocatorTest, WithoutOwnFolderOnlyThePath) {
  // The copy in own must not be found here, as no folder is given for it.
  EXPECT_EQ(locateCommand("flatband-100", "", root_ + "/b").path, root_ + "/b/flatband-100");
  EXPECT_NE(locateCommand("pearsight", "", root_ + "/b").error, "");
}

TEST(ProgramLocator, OwnFolderHoldsThisTest) {
  const std::string folder = ownFolder();
  ASSERT_FALSE(folder.empty());
  // Tied to the test binary's file name: renaming that binary means changing this line.
  EXPECT_TRUE(isExecutableFile(folder + "/process_test"));
}

}  // namespace
}  // namespace process
