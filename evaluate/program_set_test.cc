/*
 * Runs the command lookup against temporary folders of stub files, so the results do not depend on
 * what is installed. Each test passes such a folder either as the tool's own or as PATH and leaves
 * the other empty. The stubs are looked up but not run; what is compared is the label, path,
 * argument vector and notes.
 */
#include "evaluate/program_set.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace evaluate {
namespace {

// A temporary folder with executable files of the given names.
class ProgramFolder {
 public:
  // Makes the files executable, as programs on PATH have to be. mkdtemp writes the folder's final
  // name into pattern, which is why that is an array and not a pointer to a literal.
  explicit ProgramFolder(const std::vector<std::string>& names) {
    char pattern[] = "/tmp/evaluate_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    if (made != nullptr) path_ = made;
    for (const std::string& name : names) {
      const std::string file = path_ + "/" + name;
      std::ofstream(file) << "#!/bin/sh\n";
      EXPECT_EQ(chmod(file.c_str(), 0755), 0);
      files_.push_back(file);
    }
  }
  ~ProgramFolder() {
    // The files go first, since rmdir removes only an empty folder.
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

TEST(ProgramSet, DefaultsAreWhatIsFoundBesideTheTool) {
  const ProgramFolder folder({"flatband-100", "slopecast", "adaptband", "bandwrap"});
  // The empty PATH keeps programs installed on the machine out of the result.
  const ProgramSet set = defaultPrograms({folder.path(), ""}, 0.95);
  std::vector<std::string> labels;
  for (const ProgramCommand& command : set.commands) labels.push_back(command.label);
  // The plain predictors and adaptband come in the order of the program list, then the wrapped
  // ones. adaptband is not wrapped, as it is calibrated already.
  EXPECT_EQ(labels, (std::vector<std::string>{"flatband-100", "slopecast", "adaptband -c 0.95",
                                              "bandwrap -c 0.95 -- flatband-100",
                                              "bandwrap -c 0.95 -- slopecast"}));
  const std::string bin = folder.path() + "/";
  EXPECT_EQ(set.commands[2].path, bin + "adaptband");
  // argv[0] is the name as typed, while path holds the full file.
  EXPECT_EQ(set.commands[2].argv, (std::vector<std::string>{"adaptband", "-c", "0.95"}));
  EXPECT_EQ(set.commands[4].path, bin + "bandwrap");
  EXPECT_EQ(set.commands[4].argv,
            (std::vector<std::string>{"bandwrap", "-c", "0.95", "--", "slopecast"}));
  // Just the two predictors without a stub; their wrapped forms add no notes of their own.
  ASSERT_EQ(set.notes.size(), 2u);
  EXPECT_EQ(set.notes[0], "flatband-1000 not found beside evaluate nor on PATH: left out");
  EXPECT_EQ(set.notes[1], "pearsight not found beside evaluate nor on PATH: left out");
}

TEST(ProgramSet, WithoutBandwrapNoWrappedRows) {
  const ProgramFolder folder({"slopecast"});
  // Swaps the two folders of the search: nothing beside the tool.
  const ProgramSet set = defaultPrograms({"", folder.path()}, 0.9);  // found on PATH
  ASSERT_EQ(set.commands.size(), 1u);
  EXPECT_EQ(set.commands[0].path, folder.path() + "/slopecast");
  // The last note, because defaultPrograms returns as soon as bandwrap is missing; the notes on
  // missing predictors stand before it.
  EXPECT_EQ(set.notes.back(), "bandwrap not found beside evaluate nor on PATH: left out");
}

struct ResolveCase {
  const char* text;
  const char* path;  // "BIN/" for the folder
  std::vector<std::string> argv;
  const char* error;  // a part of the error; "" for none
};

TEST(ProgramSet, ResolvesCommands) {
  const ProgramFolder folder({"adaptband"});
  const ResolveCase cases[] = {
      {"adaptband -c 0.8", "BIN/adaptband", {"adaptband", "-c", "0.8"}, ""},
      {"/bin/echo 'a b'", "/bin/echo", {"/bin/echo", "a b"}, ""},
      {"nosuch -c 1", "", {}, "nosuch: program not found"},
      {"adaptband 'x", "", {}, "single quote"},
  };
  for (const ResolveCase& c : cases) {
    const ProgramResolve resolve = resolveCommand(c.text, {folder.path(), ""});
    // Checked before the split on error, since a failed command keeps its label too.
    EXPECT_EQ(resolve.command.label, c.text);
    if (*c.error != '\0') {
      EXPECT_NE(resolve.error.find(c.error), std::string::npos) << resolve.error;
      // rfind from position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(resolve.error.rfind("--program ", 0), 0u) << resolve.error;
      continue;
    }
    EXPECT_EQ(resolve.error, "") << c.text;
    std::string path = c.path;
    // The folder's name is known only at run time, so the table writes BIN/ and the 4 skips those
    // characters.
    if (path.rfind("BIN/", 0) == 0) path = folder.path() + "/" + path.substr(4);
    EXPECT_EQ(resolve.command.path, path) << c.text;
    EXPECT_EQ(resolve.command.argv, c.argv) << c.text;
  }
}

TEST(ProgramSet, CoverageInCommands) {
  EXPECT_EQ(coverageText(0.9), "0.9");
  EXPECT_EQ(coverageText(0.95), "0.95");
  EXPECT_EQ(coverageText(0.5), "0.5");
  // Two places in one text show that the replacing does not stop at the first.
  EXPECT_EQ(withCoverage("bandwrap -c {P} -- adaptband -c {P}", 0.99),
            "bandwrap -c 0.99 -- adaptband -c 0.99");
  EXPECT_EQ(withCoverage("slopecast", 0.8), "slopecast");
}

}  // namespace
}  // namespace evaluate
