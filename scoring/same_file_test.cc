/*
 * Checks sameFileProblem against real files, links and descriptors, since it compares what the
 * system reports and not the spelling of names. The fixture builds a fresh folder for each test,
 * and the tests describe command lines through inputFile and outputFile. One table holds the
 * clashes with their exact messages, the other the combinations that must give an empty string.
 * Nothing is written through the outputs, so paths such as a.svg and made.csv stay missing
 * throughout, as their cases need.
 */
#include "scoring/same_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "process/fd.h"

namespace scoring {
namespace {

// A folder of this test's own: a stream, a symlink and a hard link to it, a
// dangling symlink, and the descriptors a standard stream would be.
class SameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = ::testing::TempDir() + "/same_file_" + std::to_string(getpid());
    // Clears what an interrupted run with the same process id may have left; mkdir would fail on
    // an existing folder.
    removeFolder();
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    std::ofstream(at("d.txt")) << "1\n2\n";
    ASSERT_EQ(symlink(at("d.txt").c_str(), at("link.txt").c_str()), 0);
    ASSERT_EQ(link(at("d.txt").c_str(), at("hard.txt").c_str()), 0);
    // The target is relative, so it is resolved from the link's own folder and leads to
    // at("made.csv"), which is never created.
    ASSERT_EQ(symlink("made.csv", at("dangling.csv").c_str()), 0);
    streamIn_.reset(open(at("d.txt").c_str(), O_RDONLY | O_CLOEXEC));
    // Opened without O_TRUNC, and a second time apart from streamIn_; the two descriptors differ
    // but fstat gives both the inode of d.txt.
    streamOut_.reset(open(at("d.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(streamIn_.valid() && streamOut_.valid());
    ASSERT_EQ(process::makePipe(pipe_), 0);
  }
  void TearDown() override { removeFolder(); }

  // Results are ignored because the names may not exist yet. rmdir removes only an empty folder,
  // so a test that creates another file must add its name to this list.
  void removeFolder() const {
    for (const char* name : {"d.txt", "link.txt", "hard.txt", "dangling.csv"}) {
      (void)unlink(at(name).c_str());
    }
    (void)rmdir(folder_.c_str());
  }

  std::string at(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  process::Fd streamIn_;   // standard input when it is d.txt
  process::Fd streamOut_;  // standard output when it is d.txt
  process::Pipe pipe_;     // standard output when it is a pipe
};

TEST_F(SameFileTest, AnOutputThatIsAnInputOrAnotherOutputIsNamedWithIt) {
  const NamedFile stream = inputFile("the STREAM d.txt", at("d.txt"));
  const std::string overwrites = ", which the bands would overwrite";
  const std::string shares = "; give each output a file of its own";
  struct Case {
    std::vector<NamedFile> files;
    std::string problem;
  };
  // An output is compared with every input but only with outputs before it, so of two clashing
  // outputs the later one opens the message. Existing files match by device and inode, missing
  // ones by resolved path: dangling.csv is followed to made.csv in the same folder. The pipe is
  // not a regular file, so its two outputs match by descriptor number.
  const Case cases[] = {
      {{stream, outputFile("--bands d.txt", at("d.txt"), "the bands")},
       "--bands d.txt: is also the STREAM d.txt" + overwrites},
      {{stream, outputFile("--bands ./d.txt", folder_ + "/./d.txt", "the bands")},
       "--bands ./d.txt: is also the STREAM d.txt" + overwrites},
      {{stream, outputFile("--bands link.txt", at("link.txt"), "the bands")},
       "--bands link.txt: is also the STREAM d.txt" + overwrites},
      {{stream, outputFile("--bands hard.txt", at("hard.txt"), "the bands")},
       "--bands hard.txt: is also the STREAM d.txt" + overwrites},
      {{inputFile("the STREAM -", "-", streamIn_.get()),
        outputFile("--bands d.txt", at("d.txt"), "the bands")},
       "--bands d.txt: is also the STREAM -" + overwrites},
      {{stream, outputFile("standard output", "-", "the report", streamOut_.get())},
       "standard output: is also the STREAM d.txt, which the report would overwrite"},
      {{outputFile("standard output", "-", "the report", streamOut_.get()),
        outputFile("--bands d.txt", at("d.txt"), "the bands")},
       "--bands d.txt: is also standard output" + shares},
      // Not there yet: the same path, however it is written or linked to.
      {{outputFile("--plot a.svg", at("a.svg"), "the picture"),
        outputFile("--bands a.svg", at("a.svg"), "the bands")},
       "--bands a.svg: is also --plot a.svg" + shares},
      {{outputFile("--plot a.svg", at("a.svg"), "the picture"),
        outputFile("--bands ./a.svg", folder_ + "/./a.svg", "the bands")},
       "--bands ./a.svg: is also --plot a.svg" + shares},
      {{outputFile("--bands dangling.csv", at("dangling.csv"), "the bands"),
        outputFile("-o made.csv", at("made.csv"), "the report")},
       "-o made.csv: is also --bands dangling.csv" + shares},
      // Standard output twice, whatever it is.
      {{outputFile("--plot -", "-", "the picture", pipe_.writeEnd.get()),
        outputFile("--bands -", "-", "the bands", pipe_.writeEnd.get())},
       "--bands -: is also --plot -" + shares},
  };
  for (const Case& c : cases) EXPECT_EQ(sameFileProblem(c.files), c.problem) << c.problem;
}

TEST_F(SameFileTest, DifferentFilesInputsAndDevicesDoNotClash) {
  // These give no clash for different reasons: inputs are never compared with each other,
  // /dev/null exists but is not a regular file, and a missing input gets no identity, so even an
  // output at the same path does not match it.
  const std::vector<std::vector<NamedFile>> cases = {
      {inputFile("the STREAM d.txt", at("d.txt")), outputFile("--bands", at("b.csv"), "the bands")},
      {inputFile("the STREAM d.txt", at("d.txt")), inputFile("the STREAM link.txt", at("link.txt")),
       inputFile("the STREAM -", "-", streamIn_.get())},
      {outputFile("--plot a.svg", at("a.svg"), "the picture"),
       outputFile("--bands b.svg", at("b.svg"), "the bands")},
      {outputFile("--bands /dev/null", "/dev/null", "the bands"),
       outputFile("-o /dev/null", "/dev/null", "the report")},
      {outputFile("standard output", "-", "the report", pipe_.writeEnd.get()),
       inputFile("the STREAM -", "-", pipe_.readEnd.get())},
      // An input that is not there is a read error of its own, later.
      {inputFile("the STREAM gone.txt", at("gone.txt")),
       outputFile("--bands gone.txt", at("gone.txt"), "the bands")},
  };
  for (const std::vector<NamedFile>& files : cases) {
    // The cases carry no name of their own, so the last file's label tells which one failed.
    EXPECT_EQ(sameFileProblem(files), "") << files.back().label;
  }
}

}  // namespace
}  // namespace scoring
