// Faults around the lockstep exchange that every program meets the same way:
// input that trickles in a byte at a time, and a failure line that cannot
// be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "tests/child.h"
#include "tests/programs.h"

namespace {

using programs::Program;
using testing_child::Child;
using testing_child::Finished;
using testing_child::Launch;

class Faults : public ::testing::TestWithParam<Program> {
 protected:
  const Program& program() const { return GetParam(); }
  std::string firstAnswer(long n) const { return programs::firstAnswer(program(), n); }
};

const std::string kOverlongLine(70000, '1');

// Every byte on its own with a pause after it: no answer comes before a
// line is complete, and each comes as soon as its line feed has arrived.
TEST_P(Faults, InputInSingleBytesWithPauses) {
  const std::string input = "12\n-3\r\n+7\n0040\n";
  const Finished batch = testing_child::run(Launch(program().path), input);

  Child child = testing_child::start(Launch(program().path));
  std::string answers;
  for (const char byte : input) {
    ASSERT_TRUE(testing_child::writeText(child.in, std::string(1, byte)));
    const std::string answer = testing_child::readLine(child.out, byte == '\n' ? 5000 : 30);
    if (byte != '\n') {
      EXPECT_EQ(answer, "") << "an answer before the line feed, after byte "
                            << static_cast<int>(byte);
      continue;
    }
    ASSERT_FALSE(answer.empty()) << "no answer after a line feed";
    answers += answer;
  }
  const Finished finished = testing_child::finish(child);
  EXPECT_EQ(answers.substr(0, answers.find('\n') + 1), firstAnswer(12));
  EXPECT_EQ(answers, batch.out);
  EXPECT_EQ(finished.out, "");
  EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
}

// A failure line that finds standard error full or closed is lost, and the
// run still ends as a failure, its answers intact.
TEST_P(Faults, UnwritableFailureLineStillEndsAsAFailure) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const int err : {full, testing_child::kClosed}) {
    Launch launch(program().path);
    launch.err = err;
    const Finished finished = testing_child::run(launch, "7\n" + kOverlongLine + "\n8\n");
    EXPECT_EQ(finished.out, firstAnswer(7)) << (err == full ? "/dev/full" : "closed");
    EXPECT_TRUE(finished.exitedWith(1)) << finished.describe();
  }
  close(full);
}

// A failure line into a pipe nobody reads any more ends the program by
// SIGPIPE, even when the parent left the signal ignored or blocked.
TEST_P(Faults, FailureLineIntoAClosedPipeEndsByBrokenPipe) {
  for (int mode = 0; mode < 3; ++mode) {
    Launch launch(program().path);
    if (mode == 1) launch.ignored = {SIGPIPE};
    if (mode == 2) launch.blocked = {SIGPIPE};
    Child child = testing_child::start(launch);
    close(child.err);
    child.err = -1;
    const Finished finished = testing_child::finish(child, "7\n" + kOverlongLine);
    EXPECT_EQ(finished.out, firstAnswer(7)) << "mode " << mode;
    EXPECT_TRUE(finished.killedBy(SIGPIPE)) << "mode " << mode << ": " << finished.describe();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Faults, ::testing::ValuesIn(programs::all()),
                         programs::testName<::testing::TestParamInfo<Program>>);

}  // namespace
