// What every program shares end to end: the lockstep exchange, the failure
// line and exit status, broken and odd standard streams, and signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/programs.h"

namespace {

using programs::Program;
using testing_child::Child;
using testing_child::Finished;
using testing_child::Launch;

class Frame : public ::testing::TestWithParam<Program> {
 protected:
  const Program& program() const { return GetParam(); }
  std::string firstAnswer(long n) const { return programs::firstAnswer(program(), n); }
};

const std::regex kFailureLine(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d (.*)\n)");

// The text of a single failure line, or "(no failure line: ...)".
std::string failureText(const std::string& err) {
  std::smatch match;
  if (!std::regex_match(err, match, kFailureLine)) return "(no failure line: \"" + err + "\")";
  return match[1];
}

TEST_P(Frame, EmptyInputIsSilent) {
  const Finished finished = testing_child::run(Launch(program().path), "");
  EXPECT_EQ(finished.out, "");
  EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
}

TEST_P(Frame, AnswersEachLineBeforeTheNextIsSent) {
  const std::vector<std::string> lines = {"10", "20", "x", "15", "-3", "", "7", "100", "99", "1"};
  std::string batchInput;
  for (const std::string& line : lines) batchInput += line + "\n";
  const Finished batch = testing_child::run(Launch(program().path), batchInput);

  Child child = testing_child::start(Launch(program().path));
  std::string answers;
  for (const std::string& line : lines) {
    ASSERT_TRUE(testing_child::writeText(child.in, line + "\n"));
    const bool answered = program().answersEveryLine || (!line.empty() && line != "x");
    if (!answered) continue;
    const std::string answer = testing_child::readLine(child.out);
    ASSERT_FALSE(answer.empty()) << "no answer to \"" << line << "\" while the partner waits";
    answers += answer;
  }
  const Finished finished = testing_child::finish(child);
  EXPECT_EQ(finished.out, "") << "nothing more after the last answer";
  EXPECT_EQ(answers, batch.out);
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
}

TEST_P(Frame, LongestLineIsRead) {
  const std::string longest = std::string(65534, '0') + "7";
  const Finished finished = testing_child::run(Launch(program().path), longest + "\n");
  EXPECT_EQ(finished.out, firstAnswer(7));
  EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
  const Finished unterminated = testing_child::run(Launch(program().path), longest);
  EXPECT_EQ(unterminated.out, firstAnswer(7));
}

TEST_P(Frame, OverlongLineEndsTheRunAsAFailure) {
  for (const std::string tail : {"\n8\n", "", "\r\n"}) {
    const std::string input = "7\n" + std::string(65536, '1') + tail;
    const Finished finished = testing_child::run(Launch(program().path), input);
    EXPECT_EQ(finished.out, firstAnswer(7));
    EXPECT_EQ(failureText(finished.err), "LineReader: token too long");
    EXPECT_TRUE(finished.exitedWith(1)) << finished.describe();
  }
}

// The failure line's stamp is local time: check it under zones that are
// whole hours off UTC, against a UTC clock shifted by hand.
TEST_P(Frame, FailureLineInLocalTime) {
  struct Zone {
    const char* tz;
    long offsetSeconds;
  };
  for (const Zone zone :
       {Zone{"TZ=UTC0", 0}, Zone{"TZ=JST-9", 9 * 3600}, Zone{"TZ=XST+10", -10 * 3600}}) {
    const std::time_t before = std::time(nullptr);
    const Finished finished =
        testing_child::run(Launch(program().path, {zone.tz}), std::string(70000, '5'));
    const std::time_t after = std::time(nullptr);
    bool matched = false;
    for (std::time_t t = before; t <= after; ++t) {
      const std::time_t shifted = t + zone.offsetSeconds;
      struct tm utc {};
      gmtime_r(&shifted, &utc);
      char stamp[32];
      strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &utc);
      matched = matched || finished.err == std::string(stamp) + " LineReader: token too long\n";
    }
    EXPECT_TRUE(matched) << zone.tz << ": " << finished.err;
  }
}

TEST_P(Frame, DirectoryAsInputIsAReadFailure) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  Launch launch(program().path);
  launch.in = directory;
  const Finished finished = testing_child::run(launch, "");
  close(directory);
  EXPECT_EQ(finished.out, "");
  EXPECT_EQ(failureText(finished.err), "read /dev/stdin: is a directory");
  EXPECT_TRUE(finished.exitedWith(1)) << finished.describe();
}

TEST_P(Frame, ClosedInputIsAReadFailure) {
  Launch launch(program().path);
  launch.in = testing_child::kClosed;
  const Finished finished = testing_child::run(launch, "");
  EXPECT_EQ(failureText(finished.err), "read /dev/stdin: bad file descriptor");
  EXPECT_TRUE(finished.exitedWith(1)) << finished.describe();
}

// A connection reset after data: the data is answered, a partial last line
// included, then the run ends with the failure.
TEST_P(Frame, ConnectionResetAfterData) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(server, 0);

  Launch launch(program().path);
  launch.in = client;
  Child child = testing_child::start(launch);
  close(client);
  ASSERT_TRUE(testing_child::writeText(server, "4\n"));
  EXPECT_EQ(testing_child::readLine(child.out), firstAnswer(4));
  ASSERT_TRUE(testing_child::writeText(server, "5"));
  usleep(100000);  // the partial line is read before the reset
  const linger reset{1, 0};
  setsockopt(server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(server);
  close(listener);
  const Finished finished = testing_child::finish(child);
  // The answer to 5 after 4, as a run of the whole input gives it.
  const Finished whole = testing_child::run(Launch(program().path), "4\n5\n");
  EXPECT_EQ(firstAnswer(4) + finished.out, whole.out) << "the partial last line is answered";
  EXPECT_EQ(failureText(finished.err), "read /dev/stdin: connection reset by peer");
  EXPECT_TRUE(finished.exitedWith(1)) << finished.describe();
}

// Every answer fails to be written; the input ends with an over-long line.
// Only a loop that went on past the failed writes reaches that line, and
// says so with the failure line and status 1.
TEST_P(Frame, FailedWritesAreDroppedAndTheRunGoesOn) {
  const std::string input = "1\n2\n3\n" + std::string(70000, '4') + "\n";
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Launch toFull(program().path);
  toFull.out = full;
  const Finished intoFull = testing_child::run(toFull, input);
  close(full);
  EXPECT_EQ(failureText(intoFull.err), "LineReader: token too long");
  EXPECT_TRUE(intoFull.exitedWith(1)) << intoFull.describe();

  Launch toClosed(program().path);
  toClosed.out = testing_child::kClosed;
  const Finished intoClosed = testing_child::run(toClosed, input);
  EXPECT_EQ(failureText(intoClosed.err), "LineReader: token too long");
  EXPECT_TRUE(intoClosed.exitedWith(1)) << intoClosed.describe();
}

// A closed output pipe ends the program by SIGPIPE, whatever the parent left
// the signal as.
TEST_P(Frame, ClosedOutputPipeEndsByBrokenPipe) {
  for (int mode = 0; mode < 3; ++mode) {
    Launch launch(program().path);
    if (mode == 1) launch.ignored = {SIGPIPE};
    if (mode == 2) launch.blocked = {SIGPIPE};
    Child child = testing_child::start(launch);
    close(child.out);
    child.out = -1;
    const Finished finished = testing_child::finish(child, "1\n2\n3\n");
    EXPECT_TRUE(finished.killedBy(SIGPIPE)) << "mode " << mode << ": " << finished.describe();
  }
}

struct SignalCase {
  int signalNumber;
  bool ignored;
  bool blocked;
  bool ends;
};

TEST_P(Frame, SignalsAtStart) {
  const SignalCase cases[] = {
      {SIGINT, false, false, true},  {SIGINT, true, false, false}, {SIGINT, false, true, true},
      {SIGHUP, false, false, true},  {SIGHUP, true, false, false}, {SIGHUP, false, true, true},
      {SIGTERM, false, false, true}, {SIGTERM, true, false, true}, {SIGTERM, false, true, true},
  };
  for (const SignalCase& c : cases) {
    Launch launch(program().path);
    if (c.ignored) launch.ignored = {c.signalNumber};
    if (c.blocked) launch.blocked = {c.signalNumber};
    Child child = testing_child::start(launch);
    // One exchange first, so the program is past its start-up.
    ASSERT_TRUE(testing_child::writeText(child.in, "1\n"));
    ASSERT_EQ(testing_child::readLine(child.out), firstAnswer(1));
    kill(child.pid, c.signalNumber);
    usleep(50000);
    const Finished finished = testing_child::finish(child, "");
    const std::string what = std::string(strsignal(c.signalNumber)) +
                             (c.ignored ? " ignored" : "") + (c.blocked ? " blocked" : "") + ": " +
                             finished.describe();
    if (c.ends) {
      EXPECT_TRUE(finished.killedBy(c.signalNumber)) << what;
    } else {
      EXPECT_TRUE(finished.exitedWith(0)) << what;
    }
    EXPECT_EQ(finished.err, "") << what;
  }
}

// Standard input and output that the parent left non-blocking: the program
// waits for them instead of failing, and does not spin while it waits.
TEST_P(Frame, NonBlockingStreamsAreWaitedFor) {
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
  Launch launch(program().path);
  launch.in = in[0];
  launch.out = out[1];
  const double cpuBefore = testing_child::childrenCpuSeconds();
  Child child = testing_child::start(launch);
  close(in[0]);
  close(out[1]);
  // Input in pieces with pauses: the program waits on an empty pipe.
  for (const char* piece : {"1", "2", "\n", "3\n4", "\n"}) {
    ASSERT_TRUE(testing_child::writeText(in[1], piece));
    usleep(100000);
  }
  // Many answers into an output pipe nobody reads for a while: the program
  // waits on a full pipe.
  std::string input;
  for (int i = 0; i < 30000; ++i) input += "5\n";
  ASSERT_TRUE(testing_child::writeText(in[1], input));
  close(in[1]);
  usleep(300000);
  child.out = out[0];
  const Finished finished = testing_child::finish(child);
  const double cpu = testing_child::childrenCpuSeconds() - cpuBefore;
  std::size_t lines = 0;
  for (char c : finished.out) lines += c == '\n';
  EXPECT_EQ(lines, 30003u);  // 12, 3, 4 and the fives
  EXPECT_EQ(finished.out.substr(0, finished.out.find('\n') + 1), firstAnswer(12));
  EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
  // About 0.8 s of waiting; a spinning wait would burn most of it.
  EXPECT_LT(cpu, 0.4) << "CPU seconds while waiting";
}

INSTANTIATE_TEST_SUITE_P(Programs, Frame, ::testing::ValuesIn(programs::all()),
                         programs::testName<::testing::TestParamInfo<Program>>);

}  // namespace
