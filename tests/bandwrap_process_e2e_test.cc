// bandwrap's promises about processes, through real pipes: nothing of the
// child's tree left running, whatever group or session its descendants
// took; every signal that ends bandwrap ends the child's group first; the
// child's standard error passed on in a way a terminal cannot stop; a
// script with a bad "#!" line named; closed standard descriptors at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bandwrap/testing/calibrated_answers.h"
#include "scoring/testing/fixtures.h"
#include "tests/child.h"
#include "tests/leftovers.h"

namespace {

using leftovers::IdFile;
using stream::Band;
using stream::Number;
using testing_child::Finished;
using testing_child::Launch;

const std::string kBandwrap = BANDWRAP_PATH;
const std::string kFlatband100 = FLATBAND_100_PATH;
const std::string kFake = scoring::fakePredictorPath();

// bandwrap around the fake predictor's mode escape, which writes its own id and that of the
// process it started outside its group to the two files.
Launch aroundEscapes(const std::vector<std::string>& words, const IdFile& child,
                     const IdFile& escapee) {
  Launch launch(kBandwrap,
                {"FAKE_PID_FILE=" + child.path(), "FAKE_ESCAPEE_FILE=" + escapee.path()});
  launch.arguments = words;
  return launch;
}

TEST(BandwrapLeftovers, WhatTheChildStartedOutsideItsGroupIsEndedAtTheFinish) {
  for (const char* how : {"setsid", "setpgid", "daemon"}) {
    const IdFile child("child");
    const IdFile escapee("escapee");
    const Finished run = testing_child::run(
        aroundEscapes({"--", kFake, "escape", how}, child, escapee), "10\n20\n30\n");
    EXPECT_TRUE(run.exitedWith(0)) << how << ": " << run.describe();
    EXPECT_EQ(run.out,
              testing_support::calibratedAnswers(0.9, {{9, 11}, {19, 21}, {29, 31}}, {10, 20, 30}))
        << how;
    EXPECT_EQ(run.err, "") << how;
    const pid_t left = escapee.await();
    ASSERT_GT(left, 0) << how;
    EXPECT_TRUE(leftovers::gone(left)) << how << ": left running";
    EXPECT_TRUE(leftovers::groupGone(child.await())) << how;
  }
}

// Each signal whose default action ends a process, sent while bandwrap waits
// for the answer to number 3 (the child asleep in its group, a process of
// its outside): bandwrap ends by that signal, and nothing of the child's is
// left.
TEST(BandwrapLeftovers, EverySignalThatEndsBandwrapEndsTheChildsTreeFirst) {
  for (const int signalNumber :
       {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGRTMIN + 1, SIGTERM}) {
    const IdFile child("child");
    const IdFile escapee("escapee");
    testing_child::Child bandwrap = testing_child::start(aroundEscapes(
        {"--timeout", "1000", "--", kFake, "escape", "setsid", "hang"}, child, escapee));
    ASSERT_TRUE(testing_child::writeText(bandwrap.in, "10\n20\n30\n"));
    EXPECT_EQ(testing_child::readLine(bandwrap.out, 30000).empty(), false);
    EXPECT_EQ(testing_child::readLine(bandwrap.out, 30000).empty(), false);
    const pid_t group = child.await();
    const pid_t left = escapee.await();
    ASSERT_GT(group, 0);
    ASSERT_GT(left, 0);
    ASSERT_EQ(kill(bandwrap.pid, signalNumber), 0);
    const Finished ended = testing_child::finish(bandwrap);
    EXPECT_TRUE(ended.killedBy(signalNumber))
        << strsignal(signalNumber) << ": " << ended.describe();
    EXPECT_TRUE(leftovers::groupGone(group)) << strsignal(signalNumber);
    EXPECT_TRUE(leftovers::gone(left)) << strsignal(signalNumber);
  }
}

// bandwrap as the session leader of a new terminal set to stop background
// writers (stty tostop), with that terminal as its standard error: the
// child, in a group of its own, writes to standard error, and is not
// stopped for it. What the terminal showed comes back in shown.
Finished runOnStoppingTerminal(const std::vector<std::string>& words, const std::string& input,
                               std::string& shown) {
  Finished finished;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return finished;
  const std::string side = ptsname(terminal);
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return finished;
  std::vector<std::string> argvWords = {kBandwrap};
  argvWords.insert(argvWords.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : argvWords) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own, whose controlling terminal is the new one.
    if (setsid() < 0) _exit(120);
    const int own = open(side.c_str(), O_RDWR);
    termios settings{};
    if (own < 0 || tcgetattr(own, &settings) != 0) _exit(121);
    settings.c_lflag |= TOSTOP;
    if (tcsetattr(own, TCSANOW, &settings) != 0) _exit(122);
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(own, 2) < 0) _exit(123);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  testing_child::Child child;
  child.pid = pid;
  child.in = in[1];
  child.out = out[0];
  finished = testing_child::finish(child, input);
  // What bandwrap wrote on the terminal waits there to be read.
  pollfd entry{terminal, POLLIN, 0};
  while (poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0) {
    char bytes[512];
    const ssize_t got = read(terminal, bytes, sizeof bytes);
    if (got <= 0) break;
    shown.append(bytes, static_cast<std::size_t>(got));
  }
  close(terminal);
  return finished;
}

TEST(BandwrapTerminal, AChildWritingToAStoppingTerminalIsPassedThroughNotStopped) {
  std::string shown;
  const Finished run = runOnStoppingTerminal(
      {"--timeout", "20", "sh", "-c", "echo warn >&2; exec \"$0\"", kFlatband100}, "10\n20\n",
      shown);
  Launch plain(kBandwrap);
  plain.arguments = {kFlatband100};
  const Finished reference = testing_child::run(plain, "10\n20\n");
  ASSERT_TRUE(reference.exitedWith(0)) << reference.describe();
  EXPECT_TRUE(run.exitedWith(0)) << run.describe() << ", the terminal: " << shown;
  EXPECT_EQ(run.out, reference.out);
  EXPECT_EQ(shown, "warn\r\n");  // the terminal turns a line feed into CR LF
}

TEST(BandwrapStart, AScriptWhoseInterpreterLineEndsInACarriageReturnIsNamed) {
  const std::string script = ::testing::TempDir() + "/crlf_script";
  {
    std::ofstream file(script, std::ios::binary);
    file << "#!/bin/sh\r\necho 1 2\r\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  Launch launch(kBandwrap);
  launch.arguments = {script};
  const Finished run = testing_child::run(launch, "1\n");
  EXPECT_TRUE(run.exitedWith(126)) << run.describe();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "bandwrap: " + script +
                         ": cannot start: bad interpreter \"/bin/sh\\x0d\": No such file or "
                         "directory\n");
  unlink(script.c_str());
}

// With standard input, output or error closed at start, bandwrap works as
// with /dev/null there: an empty input, answers that go nowhere, messages
// that go nowhere; never its own pipes taken for a standard stream.
TEST(BandwrapStart, AClosedStandardDescriptorIsTakenAsDevNull) {
  Launch open(kBandwrap);
  open.arguments = {kFlatband100};
  const Finished reference = testing_child::run(open, "10\n20\n");
  ASSERT_TRUE(reference.exitedWith(0)) << reference.describe();
  ASSERT_NE(reference.out, "");
  struct Case {
    int closed;
    std::string out;
  };
  for (const Case& c : {Case{0, ""}, Case{1, ""}, Case{2, reference.out}}) {
    Launch launch = open;
    (c.closed == 0 ? launch.in : c.closed == 1 ? launch.out : launch.err) = testing_child::kClosed;
    const Finished run = testing_child::run(launch, "10\n20\n");
    EXPECT_TRUE(run.exitedWith(0)) << "descriptor " << c.closed << ": " << run.describe();
    EXPECT_EQ(run.out, c.out) << "descriptor " << c.closed;
    EXPECT_EQ(run.err, "") << "descriptor " << c.closed;
  }
}

}  // namespace
