// bandscore's promises about processes and files, through real pipes:
// nothing of a predictor's tree left running; every signal that ends
// bandscore (SIGTERM even when ignored at start) ends the predictors'
// groups first; as many runs side by side as the descriptor limit allows,
// with the same report whatever --jobs says, down to the lowest limits, and
// a failing status when none fits; closed standard descriptors at start; an
// output that is a stream or another output refused; plots of numbers near
// 10^18.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "scoring/testing/fixtures.h"
#include "tests/child.h"
#include "tests/leftovers.h"
#include "tests/scratch_files.h"

namespace {

using scratch_files::slurp;

using leftovers::IdFile;
using testing_child::Finished;
using testing_child::Launch;

const std::string kBandscore = BANDSCORE_PATH;
const std::string kFlatband100 = FLATBAND_100_PATH;
const std::string kFake = scoring::fakePredictorPath();

Launch bandscore(const std::vector<std::string>& words, std::vector<std::string> settings = {}) {
  Launch launch(kBandscore, std::move(settings));
  launch.arguments = words;
  return launch;
}

std::string scratch(const std::string& suffix) {
  return scratch_files::pathFor("bandscore_process_", suffix);
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

TEST(BandscoreLeftovers, WhatAPredictorStartedOutsideItsGroupIsEndedAtTheFinish) {
  for (const char* how : {"setsid", "setpgid", "daemon"}) {
    const IdFile child("child");
    const IdFile escapee("escapee");
    const Finished run = testing_child::run(
        bandscore({"-q", "--format", "csv", "-p", kFake + " escape " + how, "walk:5"},
                  {"FAKE_PID_FILE=" + child.path(), "FAKE_ESCAPEE_FILE=" + escapee.path()}),
        "");
    EXPECT_TRUE(run.exitedWith(0)) << how << ": " << run.describe();
    EXPECT_NE(run.out.find(",5,5,"), std::string::npos) << how << ": " << run.out;
    const pid_t left = escapee.await();
    ASSERT_GT(left, 0) << how;
    EXPECT_TRUE(leftovers::gone(left)) << how << ": left running";
    EXPECT_TRUE(leftovers::groupGone(child.await())) << how;
  }
}

// Each signal whose default action ends a process, sent while a predictor
// sleeps in its group at number 3 and a process of its sleeps outside it:
// bandscore ends by that signal, and nothing of the predictor's is left.
// SIGTERM ends it even when it was ignored at start.
TEST(BandscoreLeftovers, EverySignalThatEndsBandscoreEndsThePredictorsTreeFirst) {
  struct Case {
    int signalNumber;
    bool ignoredAtStart;
  };
  for (const Case c : {Case{SIGQUIT, false}, Case{SIGUSR1, false}, Case{SIGALRM, false},
                       Case{SIGRTMIN + 2, false}, Case{SIGTERM, false}, Case{SIGTERM, true}}) {
    const std::string what =
        std::string(strsignal(c.signalNumber)) + (c.ignoredAtStart ? " (ignored at start)" : "");
    const IdFile child("child");
    const IdFile escapee("escapee");
    Launch launch =
        bandscore({"-q", "--timeout", "1000", "-p", kFake + " escape setsid hang", "walk:10"},
                  {"FAKE_PID_FILE=" + child.path(), "FAKE_ESCAPEE_FILE=" + escapee.path()});
    if (c.ignoredAtStart) launch.ignored = {c.signalNumber};
    testing_child::Child running = testing_child::start(launch);
    const pid_t group = child.await();
    const pid_t left = escapee.await();
    ASSERT_GT(group, 0) << what;
    ASSERT_GT(left, 0) << what;
    // Asleep at number 3: the predictor and its sleep in the group.
    ASSERT_TRUE(process::testing::eventually([&] {
      return process::testing::liveMembers(group) == 2;
    })) << what;
    ASSERT_EQ(kill(running.pid, c.signalNumber), 0);
    // Still running after kPatience: sent again as SIGKILL, to clean up.
    const auto deadline = leftovers::Clock::now() + leftovers::kPatience;
    while (process::testing::isAlive(running.pid) && leftovers::Clock::now() < deadline) {
      usleep(5000);
    }
    if (process::testing::isAlive(running.pid)) kill(running.pid, SIGKILL);
    const Finished ended = testing_child::finish(running);
    EXPECT_TRUE(ended.killedBy(c.signalNumber)) << what << ": " << ended.describe();
    EXPECT_TRUE(leftovers::groupGone(group)) << what;
    EXPECT_TRUE(leftovers::gone(left)) << what;
  }
}

// Runs bandscore by a shell that first sets the limit on open descriptors.
Finished underLimit(const std::string& ulimit, const std::vector<std::string>& words) {
  Launch launch("/bin/sh");
  launch.arguments = {"-c", ulimit + " && exec \"$0\" \"$@\"", kBandscore};
  launch.arguments.insert(launch.arguments.end(), words.begin(), words.end());
  return testing_child::run(launch, "");
}

// Under a low limit on open descriptors, soft only or hard too, many runs
// side by side give the report one run at a time gives, every row scored.
TEST(BandscoreJobs, TheReportIsTheSameWhateverJobsSaysUnderALowDescriptorLimit) {
  std::vector<std::string> words = {"-q", "walk:30", "jumps:20:3"};
  for (int i = 0; i < 48; ++i) {
    words.push_back("-p");
    words.push_back(kFlatband100);
  }
  std::vector<std::string> one = words;
  one.insert(one.end(), {"-j", "1"});
  const Finished reference = underLimit("ulimit -n 64", one);
  ASSERT_TRUE(reference.exitedWith(0)) << reference.describe();
  ASSERT_EQ(reference.out.find("Too many open files"), std::string::npos) << reference.out;
  for (const char* ulimit : {"ulimit -n 64", "ulimit -S -n 40"}) {
    std::vector<std::string> many = words;
    many.insert(many.end(), {"-j", "96"});
    const Finished run = underLimit(ulimit, many);
    EXPECT_TRUE(run.exitedWith(0)) << ulimit << ": " << run.describe();
    EXPECT_EQ(run.out, reference.out) << ulimit;
    EXPECT_EQ(run.err, "") << ulimit;
  }
}

// At the lowest limits: one run at a time fits in 13 descriptors, or in 14
// with one more held open from the start (a start takes no descriptor
// beyond its pipes), and gives the report of an unlimited run. Below that
// no run can start: each row says why, and the exit status says so too.
TEST(BandscoreJobs, RunsFitTheLowestDescriptorLimitsOrTheExitStatusSaysTheyCouldNot) {
  const std::vector<std::string> words = {"-q", "-j",         "4",       "-p",      kFlatband100,
                                          "-p", kFlatband100, "walk:30", "trend:20"};
  const Finished reference = underLimit("true", words);
  ASSERT_TRUE(reference.exitedWith(0)) << reference.describe();
  ASSERT_EQ(reference.out.find("cannot start"), std::string::npos) << reference.out;
  struct Case {
    const char* ulimit;
    bool fits;
  };
  for (const Case c : {Case{"ulimit -n 13", true}, Case{"ulimit -n 14 && exec 3</dev/null", true},
                       Case{"ulimit -S -n 14 && exec 3</dev/null 4</dev/null", true},
                       Case{"ulimit -n 10", false}}) {
    const Finished run = underLimit(c.ulimit, words);
    if (c.fits) {
      EXPECT_TRUE(run.exitedWith(0)) << c.ulimit << ": " << run.describe();
      EXPECT_EQ(run.out, reference.out) << c.ulimit;
      EXPECT_EQ(run.err, "") << c.ulimit;
      continue;
    }
    EXPECT_TRUE(run.exitedWith(1)) << c.ulimit << ": " << run.describe();
    for (const char* row : {"[1] walk:30  ", "[2] walk:30  ", "[3] trend:20  ", "[4] trend:20  "}) {
      EXPECT_NE(run.out.find(row + kFlatband100 + ": cannot start " + kFlatband100 +
                             ": Too many open files\n"),
                std::string::npos)
          << row << run.out;
    }
    EXPECT_EQ(run.err, "bandscore: 4 of 4 runs could not be started: Too many open files\n");
  }
}

TEST(BandscoreStart, AClosedStandardDescriptorIsTakenAsDevNull) {
  const std::string stream = scratch(".txt");
  writeFile(stream, "10\n20\n30\n");
  const Finished reference = testing_child::run(bandscore({"-q", "-p", kFlatband100, stream}), "");
  ASSERT_TRUE(reference.exitedWith(0)) << reference.describe();
  ASSERT_NE(reference.out, "");
  struct Case {
    int closed;
    std::string out;
  };
  for (const Case& c : {Case{0, reference.out}, Case{1, ""}, Case{2, reference.out}}) {
    Launch launch = bandscore({"-q", "-p", kFlatband100, stream});
    (c.closed == 0 ? launch.in : c.closed == 1 ? launch.out : launch.err) = testing_child::kClosed;
    const Finished run = testing_child::run(launch, "");
    EXPECT_TRUE(run.exitedWith(0)) << "descriptor " << c.closed << ": " << run.describe();
    EXPECT_EQ(run.out, c.out) << "descriptor " << c.closed;
    EXPECT_EQ(run.err, "") << "descriptor " << c.closed;
  }
  unlink(stream.c_str());
}

TEST(BandscorePlot, APlotPathThatIsAlsoAStreamIsRefused) {
  const std::string stream = scratch(".svg");
  writeFile(stream, "10\n20\n30\n");
  const std::string link = scratch("_link.svg");
  unlink(link.c_str());
  ASSERT_EQ(symlink(stream.c_str(), link.c_str()), 0);
  for (const std::string& plot : {stream, link}) {
    const Finished run =
        testing_child::run(bandscore({"-q", "-p", kFlatband100, "--plot", plot, stream}), "");
    EXPECT_TRUE(run.exitedWith(2)) << run.describe();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "bandscore: --plot " + plot + ": is also the STREAM " + stream +
                           ", which the picture would overwrite\n"
                           "Run with --help for more information.\n");
    EXPECT_EQ(slurp(stream), "10\n20\n30\n");
  }
  unlink(link.c_str());
  unlink(stream.c_str());
}

// Each output that is the same file as a stream or as another output, by a
// shell in a folder of the test's own as a user types it: refused with one
// line naming both before anything is written or created.
TEST(BandscoreOutputs, AnOutputThatIsAStreamOrAnotherOutputIsRefused) {
  const std::string folder = scratch("_folder");
  const auto clean = [&folder] {
    for (const char* name : {"/data.txt", "/d6.txt", "/link.txt", "/x.svg", "/-"}) {
      unlink((folder + name).c_str());
    }
    rmdir(folder.c_str());
  };
  clean();  // what a run that failed half-way left
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string numbers = "10\n20\n30\n";
  for (const char* name : {"/data.txt", "/d6.txt"}) writeFile(folder + name, numbers);
  ASSERT_EQ(symlink("data.txt", (folder + "/link.txt").c_str()), 0);
  const std::string overwrites = ", which the bands would overwrite";
  const std::string shares = "; give each output a file of its own";
  struct Case {
    std::string words;  // after bandscore -q -p flatband-100, as a shell reads them
    std::string problem;
  };
  const Case cases[] = {
      {"--bands data.txt data.txt", "--bands data.txt: is also the STREAM data.txt" + overwrites},
      {"--bands ./data.txt data.txt",
       "--bands ./data.txt: is also the STREAM data.txt" + overwrites},
      {"--bands link.txt data.txt", "--bands link.txt: is also the STREAM data.txt" + overwrites},
      {"--bands d6.txt - < d6.txt",
       "--bands d6.txt: is also the STREAM - (standard input)" + overwrites},
      {"--plot x.svg --bands x.svg walk:5", "--bands x.svg: is also --plot x.svg" + shares},
      {"--plot x.svg --bands ./x.svg walk:5", "--bands ./x.svg: is also --plot x.svg" + shares},
      {"--plot - --bands - walk:5", "--bands -: is also --plot -" + shares},
      {"--bands d6.txt walk:5 >> d6.txt", "--bands d6.txt: is also standard output" + shares},
      {"data.txt >> data.txt",
       "standard output: is also the STREAM data.txt, which the report would overwrite"},
  };
  for (const Case& c : cases) {
    Launch launch("/bin/sh");
    launch.arguments = {"-c", "cd \"$1\" && exec \"$0\" -q -p \"$2\" " + c.words, kBandscore,
                        folder, kFlatband100};
    const Finished run = testing_child::run(launch, "");
    EXPECT_TRUE(run.exitedWith(2)) << c.words << ": " << run.describe();
    EXPECT_EQ(run.out, "") << c.words;
    EXPECT_EQ(run.err, "bandscore: " + c.problem + "\nRun with --help for more information.\n");
    for (const char* name : {"/data.txt", "/d6.txt"}) {
      EXPECT_EQ(slurp(folder + name), numbers) << c.words << ": " << name;
    }
    EXPECT_NE(access((folder + "/x.svg").c_str(), F_OK), 0) << c.words << ": made x.svg";
  }
  clean();
}

// The y tick labels of a picture: the texts anchored at their end.
std::vector<std::string> yLabels(const std::string& svg) {
  std::vector<std::string> labels;
  const std::regex label("<text [^>]*text-anchor=\"end\"[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    labels.push_back((*it)[1]);
  }
  return labels;
}

TEST(BandscorePlot, NumbersNearTenToTheEighteenSpreadOverTheAxis) {
  const std::string stream = scratch(".txt");
  const std::string plot = scratch(".svg");
  const char* streams[] = {
      "1000000000000000000\n1000000000000000001\n",
      "1700000000000000000\n1700000000000010000\n1699999999999990000\n1700000000000005000\n",
      "-9223372036854775807\n-9223372036854775800\n-9223372036854775790\n",
      "9223372036854775807\n-9223372036854775807\n9223372036854775807\n"};
  for (const char* text : streams) {
    writeFile(stream, text);
    const Finished run =
        testing_child::run(bandscore({"-q", "-p", kFlatband100, "--plot", plot, stream}), "");
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    const std::string svg = slurp(plot);
    EXPECT_EQ(svg.find("nan"), std::string::npos) << text;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << text;
    const std::vector<std::string> labels = yLabels(svg);
    EXPECT_GE(labels.size(), 3u) << text;
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
        << text << ": " << ::testing::PrintToString(labels);
  }
  unlink(stream.c_str());
  unlink(plot.c_str());
}

}  // namespace
