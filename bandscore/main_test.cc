// The bandscore program as a user runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bandscore/generator.h"
#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A path for this test's files: named after the test, since ctest runs
// tests side by side.
std::string scratch(const std::string& suffix) {
  return ::testing::TempDir() + "/bandscore_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

// Runs bandscore with the words (shell-quoted by the caller) and stdin;
// `after` may add a pipe after it.
Outcome bandscore(const std::string& words, const std::string& input = "",
                  const std::string& after = "") {
  const std::string in = scratch(".in");
  const std::string out = scratch(".out");
  const std::string err = scratch(".err");
  std::ofstream(in) << input;
  const std::string command =
      std::string(BANDSCORE_BINARY) + " " + words + " <" + in + " 2>" + err + after + " >" + out;
  const int status = std::system(command.c_str());
  Outcome run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

const std::string kEcho = "-p " + fake("echo_band.sh");

TEST(Bandscore, HelpExitsZero) {
  const Outcome run = bandscore("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("STREAM"), std::string::npos);
  EXPECT_NE(run.out.find("--plot-points"), std::string::npos);
  for (const Generator& generator : generators()) {
    const std::string line = std::string(generator.name) + " ";
    const std::size_t at = run.out.find("\n  " + line);
    ASSERT_NE(at, std::string::npos) << generator.name;
    EXPECT_EQ(run.out.substr(at + 13, generator.description.size()), generator.description);
  }
}

struct UsageCase {
  const char* words;
  const char* message;
};

TEST(Bandscore, UsageAndStreamErrorsExitTwo) {
  const std::string bad = fake("bad_line.txt");
  const UsageCase cases[] = {
      {"", "STREAM is required"},
      {"--bogus walk:5", "--bogus"},
      {"--format xml walk:5", "xml"},
      {"--alpha 0 walk:5", "--alpha must lie between 0 and 1"},
      {"--alpha 1.5 walk:5", "--alpha must lie between 0 and 1"},
      {"--timeout 0 walk:5", "--timeout must be above 0"},
      {"--plot-points 1 walk:5", "--plot-points"},
      {"walk:0", "walk:0: the length must be"},
      {"/nonexistent/stream.txt", "/nonexistent/stream.txt: No such file or directory"},
  };
  for (const UsageCase& c : cases) {
    const Outcome run = bandscore(kEcho + " " + c.words);
    EXPECT_EQ(run.status, 2) << c.words;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.words << ": " << run.err;
    EXPECT_EQ(run.err.rfind("bandscore: ", 0), 0u) << c.words << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.words;
  }
}

TEST(Bandscore, EveryMessageInBandscoresVoice) {
  const std::string hint = "\nRun with --help for more information.\n";
  const std::string generators = "the generators are walk, trend, seasonal, shift, jumps, constant";
  const UsageCase cases[] = {
      // The option parser's own, and the checks after it: the same form.
      {"--bogus walk:5", "The following argument was not expected: --bogus"},
      {"--format xml walk:5", "--format: xml not in {table,csv,json}"},
      {"", "STREAM is required"},
      {"--alpha 2 walk:5", "--alpha must lie between 0 and 1"},
      {"--plot out.png walk:5",
       "--plot out.png: the picture is SVG: name a file ending in .svg, or - for standard "
       "output"},
      {"--plot /nonexistent/plot.svg walk:5",
       "--plot /nonexistent/plot.svg: No such file or directory"},
      {"--generate words.txt",
       "--generate words.txt: not a generator NAME:LENGTH[:SEED]; the generators are walk, trend, "
       "seasonal, shift, jumps, constant"},
      {"--generate walk:0", "walk:0: the length must be a whole number from 1 to 10000000"},
      {"--generate walk:5 trend:5", "--generate takes no STREAM"},
  };
  for (const UsageCase& c : cases) {
    const Outcome run = bandscore(c.words);
    EXPECT_EQ(run.status, 2) << c.words;
    EXPECT_EQ(run.err, "bandscore: " + std::string(c.message) + hint) << c.words;
    EXPECT_EQ(run.out, "") << c.words;
  }
  // A word shaped like a generator that names none, and no file either.
  const Outcome run = bandscore(kEcho + " random:10");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "bandscore: random:10: no such generator or file; " + generators + "\n");
}

TEST(Bandscore, Version) {
  const Outcome run = bandscore("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("bandscore ") + NUMBERSTREAM_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(Bandscore, GeneratePrintsTheNumbersOnePerLine) {
  for (const char* word :
       {"walk:1000", "walk:1000:1", "trend:5:42", "constant:3:-7", "jumps:70000:9"}) {
    const Outcome run = bandscore(std::string("--generate ") + word);
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_EQ(run.err, "") << word;
    std::string expected;
    for (Number n : generate(parseGeneratorWord(word).settings)) {
      expected += std::to_string(n) + "\n";
    }
    EXPECT_EQ(run.out, expected) << word;
  }
}

TEST(Bandscore, GeneratedNumbersReadBackAsTheSameStream) {
  const std::string file = scratch(".txt");
  ASSERT_EQ(bandscore("--generate seasonal:300:4").status, 0);
  std::rename(scratch(".out").c_str(), file.c_str());
  const Outcome fromFile = bandscore(kEcho + " --format json " + file);
  const Outcome generated = bandscore(kEcho + " --format json seasonal:300:4");
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  ASSERT_EQ(generated.status, 0) << generated.err;
  for (const char* key : {"numbers", "coverage", "mean_width", "interval_score"}) {
    EXPECT_EQ(nlohmann::json::parse(fromFile.out)[0][key],
              nlohmann::json::parse(generated.out)[0][key])
        << key;
  }
}

TEST(Bandscore, GenerateIntoAPipeThatClosesEndsQuietly) {
  const Outcome run = bandscore("--generate walk:2000000", "", " | head -n 2");
  EXPECT_EQ(run.out, "-121\n-78\n");
  EXPECT_EQ(run.err, "");
}

TEST(Bandscore, ABadStreamStopsEverythingBeforeAnythingRuns) {
  const std::string bad = fake("bad_line.txt");
  const Outcome run = bandscore(kEcho + " walk:5 " + bad);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "bandscore: " + bad + ":3: not an integer: \"three\"\n");
  EXPECT_EQ(run.out, "");
}

TEST(Bandscore, JsonScoresAHandMadeStream) {
  // Stream 1 2 3 3 10 and the bands n-1 n+1: [0,2] holds 2, [1,3] holds 3,
  // [2,4] holds 3, [2,4] misses 10 by 6 (score 2 + 20 * 6 = 122); the band
  // after 10 has no next number. Coverage 3/4, interval score 128/4.
  const Outcome run = bandscore(kEcho + " --format json " + fake("five.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json.size(), 1u);
  const nlohmann::json& row = json[0];
  EXPECT_EQ(row.size(), 13u);
  EXPECT_EQ(row["stream"], fake("five.txt"));
  EXPECT_EQ(row["program"], fake("echo_band.sh"));
  EXPECT_EQ(row["numbers"], 5);
  EXPECT_EQ(row["answers"], 5);
  EXPECT_EQ(row["scored"], 4);
  EXPECT_EQ(row["coverage"], 0.75);
  EXPECT_EQ(row["mean_width"], 2.0);
  EXPECT_EQ(row["median_width"], 2.0);
  EXPECT_EQ(row["interval_score"], 32.0);
  EXPECT_EQ(row["longest_miss_run"], 1);
  EXPECT_GT(row["latency_p50_us"].get<double>(), 0.0);
  EXPECT_GE(row["latency_p99_us"].get<double>(), row["latency_p50_us"].get<double>());
  EXPECT_TRUE(row["problem"].is_null());
}

TEST(Bandscore, AlphaChangesThePenalty) {
  // At alpha 0.5 the miss by 6 costs 2 + 4 * 6 = 26: (2 + 2 + 2 + 26) / 4.
  const Outcome run = bandscore(kEcho + " --alpha 0.5 --format json -", "1\n2\n3\n3\n10\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)[0]["interval_score"], 8.0);
  EXPECT_EQ(nlohmann::json::parse(run.out)[0]["stream"], "-");
}

TEST(Bandscore, MisbehavingPredictorsDoNotStopTheRun) {
  const Outcome run =
      bandscore("--timeout 0.5 --format csv -p " + fake("hang.sh") + " -p " + fake("killed.sh") +
                " -p /nonexistent/predictor -p " + fake("flood.sh") + " " + kEcho + " " +
                fake("five.txt") + " constant:4");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 11u);  // a header and 2 streams x 5 programs
  EXPECT_NE(rows[1].find(",no answer to number 3 within 0.5 s"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(",ended early (signal SIGUSR1) at number 2"), std::string::npos);
  EXPECT_NE(rows[3].find(",program not found"), std::string::npos);
  EXPECT_NE(rows[4].find(",more than one answer line to number 1"), std::string::npos);
  EXPECT_EQ(rows[5].back(), ',');  // the proper one: no problem
  EXPECT_EQ(rows[6].rfind("constant:4,", 0), 0u);
}

TEST(Bandscore, TableIsTheDefaultAndSortsByIntervalScore) {
  // On a constant stream, flood's one band [1, 2] is far off while the
  // echo band always holds: echo comes first.
  const Outcome run = bandscore("-q -p " + fake("flood.sh") + " " + kEcho + " constant:6:2");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t echo = run.out.find("echo_band.sh");
  const std::size_t flood = run.out.find("flood.sh");
  ASSERT_NE(echo, std::string::npos);
  ASSERT_NE(flood, std::string::npos);
  EXPECT_LT(echo, flood);
  EXPECT_EQ(run.out.rfind("stream ", 0), 0u);
  EXPECT_EQ(run.err, "");  // no progress bar when standard error is a file
}

TEST(Bandscore, WritesThePlot) {
  const std::string svg = ::testing::TempDir() + "/bandscore_main_plot.svg";
  std::remove(svg.c_str());
  const Outcome run = bandscore("-q --plot " + svg + " --plot-points 50 " + kEcho + " -p " +
                                fake("garbage.sh") + " seasonal:200 walk:10");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("seasonal:200: the last 50 of 200 numbers"), std::string::npos);
  std::size_t ribbons = 0;
  for (std::size_t at = text.find("class=\"ribbon\""); at != std::string::npos;
       at = text.find("class=\"ribbon\"", at + 1)) {
    ++ribbons;
  }
  EXPECT_EQ(ribbons, 2u);
  EXPECT_EQ(text.find("walk:10"), std::string::npos);  // only the first stream
}

TEST(Bandscore, APlotThatCannotBeWrittenStopsEverythingBeforeAnythingRuns) {
  // hang.sh writes its process id when it starts: no file, no start.
  const std::string pidFile = scratch(".pid");
  const std::string folder = scratch(".svg");  // a folder with a picture's name
  std::remove(pidFile.c_str());
  ::mkdir(folder.c_str(), 0700);
  ASSERT_EQ(setenv("FAKE_PID_FILE", pidFile.c_str(), 1), 0);
  for (const std::string& plot : {std::string("/nonexistent/plot.svg"), folder,
                                  std::string("plot.png"), std::string("plot")}) {
    const Outcome run =
        bandscore("-q --timeout 30 --plot " + plot + " -p " + fake("hang.sh") + " walk:5");
    EXPECT_EQ(run.status, 2) << plot;
    EXPECT_EQ(run.err.rfind("bandscore: --plot " + plot + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "") << plot;
    EXPECT_FALSE(std::ifstream(pidFile).good()) << plot << ": the predictor was started";
  }
  unsetenv("FAKE_PID_FILE");
  ::rmdir(folder.c_str());
}

TEST(Bandscore, APlotWriteThatFailsIsAnOutputError) {
  // The file opens, and every write to it fails (no space left).
  const std::string full = scratch("_full.svg");
  std::remove(full.c_str());
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  const Outcome run = bandscore("-q --plot " + full + " " + kEcho + " walk:5");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bandscore: --plot " + full + ": No space left on device\n");
  EXPECT_NE(run.out.find("echo_band.sh"), std::string::npos);
  std::remove(full.c_str());
}

TEST(Bandscore, APlotReplacesTheOldFileWhole) {
  const std::string svg = scratch(".svg");
  std::ofstream(svg) << std::string(1000000, 'x');
  const Outcome run = bandscore("-q --plot " + svg + " " + kEcho + " walk:20");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_EQ(text.find('x', text.size() - 10), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
}

TEST(Bandscore, PlotDashWritesThePictureToStandardOutputAndTheReportToStandardError) {
  const Outcome run = bandscore("-q --plot - " + kEcho + " walk:20");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("<?xml", 0), 0u);
  EXPECT_EQ(run.out.substr(run.out.size() - 7), "</svg>\n");
  EXPECT_EQ(run.out.find("<?xml", 1), std::string::npos);
  EXPECT_EQ(run.err.rfind("stream ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("echo_band.sh"), std::string::npos);
  EXPECT_FALSE(std::ifstream("-").good());
}

// The predictors of this build, run by their names as a user would.
TEST(Bandscore, AHundredThousandPointPlotStaysSmallAndRenders) {
  const std::string svg = scratch(".svg");
  std::remove(svg.c_str());
  const Outcome run = bandscore("-q --plot " + svg + " --plot-points 100000 walk:100000");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("program not found"), std::string::npos) << run.out;
  const std::string text = slurp(svg);
  EXPECT_NE(text.find("walk:100000: the last 100000 of 100000 numbers"), std::string::npos);
  // Four programs: about 100 KB each at most, whatever the points.
  EXPECT_LT(text.size(), 512u * 1024u);
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no rsvg-convert (Debian package librsvg2-bin)";
  }
  const std::string png = scratch(".png");
  EXPECT_EQ(std::system(("rsvg-convert -o " + png + " " + svg).c_str()), 0);
  std::ifstream image(png, std::ios::binary);
  char signature[8] = {};
  image.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

struct TableWidthCase {
  const char* words;
  std::size_t headings;
  std::size_t widest;
};

TEST(Bandscore, TheDefaultTableFitsOneHundredColumns) {
  const std::string six = " walk:3000 trend:3000 seasonal:3000 shift:3000 jumps:3000 constant:3000";
  const TableWidthCase cases[] = {
      {"-q", 8, 100}, {"-q --wide", 13, 1000},  // every column, as wide as they come
  };
  for (const TableWidthCase& c : cases) {
    const Outcome run = bandscore(c.words + six);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string heading;
    std::getline(lines, heading);
    std::istringstream words(heading);
    std::size_t headings = 0;
    for (std::string word; words >> word;) ++headings;
    EXPECT_EQ(headings, c.headings) << c.words;
    std::size_t widest = heading.size();
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find("program not found"), std::string::npos);
      widest = std::max(widest, line.size());
    }
    EXPECT_LE(widest, c.widest) << c.words << "\n" << run.out;
  }
}

// Waits up to five seconds for done() to hold.
template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    usleep(1000);
  }
  return done();
}

class EndingBandscore : public ::testing::TestWithParam<int> {};

TEST_P(EndingBandscore, StopsTheRunningPredictor) {
  const std::string pidFile =
      ::testing::TempDir() + "/bandscore_hang_pid_" + std::to_string(GetParam());
  std::remove(pidFile.c_str());
  ASSERT_EQ(setenv("FAKE_PID_FILE", pidFile.c_str(), 1), 0);
  const std::string hang = fake("hang.sh");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(BANDSCORE_BINARY, "bandscore", "-q", "--timeout", "30", "-p", hang.c_str(), "constant:5",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_t group = 0;
  const bool started = eventually([&] {
    std::ifstream(pidFile) >> group;
    return group > 0 && liveMembers(group) == 2;  // the shell and its sleep
  });
  kill(pid, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(started);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_TRUE(eventually([&] { return liveMembers(group) == 0; }));
  unsetenv("FAKE_PID_FILE");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBandscore, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace bandscore
