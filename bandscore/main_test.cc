// The bandscore program as a user runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bandscore/test_support.h"
#include "process/capture.h"

namespace bandscore {
namespace {

// What one run left behind. status is the exit code, or -1 when the program did not end by itself,
// as after a signal.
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

// Runs bandscore with the words (separated by blanks, no quoting) and
// stdin; its standard output and error are captured.
Outcome bandscore(const std::string& words, const std::string& input = "") {
  process::Command command;
  command.argv = {BANDSCORE_BINARY};
  std::istringstream split(words);
  // Split at blanks alone, so the paths from fake() and the temporary folder must hold none.
  for (std::string word; split >> word;) command.argv.push_back(word);
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  command.err = process::Stdio::pipe();
  const process::Finished finished =
      process::runCaptured(command, input, process::Clock::now() + std::chrono::seconds(120));
  // EXPECT and not ASSERT: gtest's ASSERT returns without a value, which a function with a result
  // cannot do. The words in the message tell which run it was.
  EXPECT_EQ(finished.error, 0) << words;
  EXPECT_EQ(finished.captured.error, 0) << words;
  Outcome run;
  run.status = finished.ending.kind == process::Ending::Kind::exited ? finished.ending.code : -1;
  run.out = finished.captured.out;
  run.err = finished.captured.err;
  return run;
}

const std::string kEcho = "-p " + fake("echo_band.sh");

TEST(Bandscore, HelpExitsZero) {
  const Outcome run = bandscore("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("STREAM"), std::string::npos);
  EXPECT_NE(run.out.find("--plot-points"), std::string::npos);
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
    // A program that can be found goes with each case, so that the refusal comes from the words of
    // the case alone; with no words at all the STREAM is what is missing. Nothing may reach
    // standard output, which a script may be reading as a report.
    const Outcome run = bandscore(kEcho + " " + c.words);
    EXPECT_EQ(run.status, 2) << c.words;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.words << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.words;
  }
}

TEST(Bandscore, ABadStreamStopsEverythingBeforeAnythingRuns) {
  const std::string bad = fake("bad_line.txt");
  // The good stream stands first: had the runs begun as streams were read, walk:5 would have left
  // a row. Comparing the whole of standard error also shows that one line is said and no more,
  // with the line of the file counted from 1.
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
  // The exact count makes a field that is added or lost fail here; the checks below name all 13.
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

TEST(Bandscore, APredictorThatAnswersTwiceIsAlwaysFlagged) {
  // Its second line comes late, after a pause: whenever it comes, the row
  // says so, in every run.
  for (int run = 0; run < 20; ++run) {
    // Odd runs send 4 numbers and even ones a single number. After a single number there is no
    // further question during which the second line could turn up, so it must be caught after the
    // last answer.
    const Outcome result = bandscore("-q --format csv -p " + fake("late_double.sh") +
                                     " walk:" + (run % 2 ? "4" : "1"));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string row = result.out.substr(result.out.find('\n') + 1);
    EXPECT_NE(row.find(",more than one answer line to number "), std::string::npos)
        << "run " << run << ": " << row;
  }
}

TEST(Bandscore, ShowsWhatAFailingPredictorSaidUnderTheTable) {
  const std::string failing = fake("traceback.sh");
  const std::string silent = fake("silent.sh");
  const std::string words =
      "--timeout 0.5 -p " + failing + " -p " + silent + " " + kEcho + " " + fake("five.txt");
  const Outcome table = bandscore("-q " + words);
  ASSERT_EQ(table.status, 0) << table.err;
  // The section must be the very end of the output, so no section may follow it for the silent
  // predictor or the proper one. The lines shown begin at 3: it is the tail of the text that is
  // kept.
  const std::string section = "\nstandard error of " + failing + " on " + fake("five.txt") +
                              ":\n  error line 3\n  error line 4\n  error line 5\n"
                              "  error line 6\n  error line 7\n";
  ASSERT_GE(table.out.size(), section.size());
  EXPECT_EQ(table.out.substr(table.out.size() - section.size()), section) << table.out;
  EXPECT_NE(table.out.find("no answer to number 1 within 0.5 s (is its output buffered? flush "
                           "after each line)"),
            std::string::npos)
      << table.out;
  // What predictors write on standard error is kept back for the section and not passed through.
  EXPECT_EQ(table.err, "");
  // Only the table has the section; csv and json keep to their rows.
  for (const char* format : {"csv", "json"}) {
    const Outcome other = bandscore(std::string("--format ") + format + " " + words);
    EXPECT_EQ(other.out.find("error line"), std::string::npos) << format;
  }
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
  // An older picture is removed, so the text read below can only come from this run.
  std::remove(svg.c_str());
  const Outcome run = bandscore("-q --plot " + svg + " --plot-points 50 " + kEcho + " -p " +
                                fake("garbage.sh") + " seasonal:200 walk:10");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("seasonal:200: the last 50 of 200 numbers"), std::string::npos);
  // Two streams and two programs make 4 runs, but the picture takes the 2 of the first stream, one
  // ribbon for each program.
  std::size_t ribbons = 0;
  for (std::size_t at = text.find("class=\"ribbon\""); at != std::string::npos;
       at = text.find("class=\"ribbon\"", at + 1)) {
    ++ribbons;
  }
  EXPECT_EQ(ribbons, 2u);
  EXPECT_EQ(text.find("walk:10"), std::string::npos);  // only the first stream
}

TEST(Bandscore, AnUnwritablePlotIsAnOutputError) {
  const Outcome run = bandscore("-q --plot /nonexistent/plot.svg " + kEcho + " walk:5");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/nonexistent/plot.svg"), std::string::npos);
  EXPECT_NE(run.out.find("echo_band.sh"), std::string::npos);
}

class EndingBandscore : public ::testing::TestWithParam<int> {};

TEST_P(EndingBandscore, StopsTheRunningPredictor) {
  // The signal's number in the name keeps the instances from reading each other's file.
  const std::string pidFile =
      ::testing::TempDir() + "/bandscore_hang_pid_" + std::to_string(GetParam());
  std::remove(pidFile.c_str());
  ASSERT_EQ(setenv("FAKE_PID_FILE", pidFile.c_str(), 1), 0);
  const std::string hang = fake("hang.sh");
  process::Command command;
  // 30 seconds for an answer, so that the timeout does not end the predictor before the signal
  // does.
  command.argv = {BANDSCORE_BINARY, "-q", "--timeout", "30", "-p", hang, "constant:5"};
  command.in = process::Stdio::null();
  const process::Spawned spawned = process::spawn(command);
  ASSERT_EQ(spawned.error, 0);
  const pid_t pid = spawned.pid;
  pid_t group = 0;
  const bool started = eventually([&] {
    // While the file is missing or empty the read fails and leaves group at 0, and the file is
    // opened afresh at the next try. The number read is used as a process group, so the fake has
    // to lead its own.
    std::ifstream(pidFile) >> group;
    return group > 0 && liveMembers(group) == 2;  // the shell and its sleep
  });
  // Sent and reaped even when the wait failed, and only then asserted: an early return would leave
  // bandscore and its predictor running.
  kill(pid, GetParam());
  const process::Ending ending = process::reap(pid);
  ASSERT_TRUE(started);
  // bandscore must end by the signal itself, not by an exit status, so that whoever started it
  // sees the interruption.
  EXPECT_TRUE(ending.signaledBy(GetParam())) << ending.code;
  // The group may take a moment to vanish after bandscore is gone, hence the waiting.
  EXPECT_TRUE(eventually([&] { return liveMembers(group) == 0; }));
  unsetenv("FAKE_PID_FILE");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBandscore, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace bandscore
