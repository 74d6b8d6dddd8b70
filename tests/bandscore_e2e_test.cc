// The bandscore program as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "process/capture.h"
#include "process/reap.h"
#include "process/spawn.h"
#include "scoring/generator.h"
#include "scoring/testing/test_support.h"
#include "tests/scratch_files.h"

namespace bandscore {
namespace {

using scratch_files::slurp;

using scoring::eventually;
using scoring::fakePredictor;
using scoring::generate;
using scoring::Generator;
using scoring::generators;
using scoring::liveMembers;
using scoring::Number;
using scoring::onPath;
using scoring::parseGeneratorWord;
using scoring::runTool;
using scoring::testdata;

// Runs the built bandscore program as a child process and checks its exit status, standard output
// and standard error against exact texts or parsed reports. bandscore() turns a line of shell
// words into a captured Outcome, and the tests that signal the program or give it a terminal spawn
// it directly to hold its process id or descriptors. Fake predictors, chosen by mode, stand in for
// good, slow and failing programs. Tests share state through the temporary folder and the variable
// FAKE_PID_FILE, so stale files are removed before a run and the variable is unset after it.
struct Outcome {
  // An exit code is never negative, so -1 marks a run that did not exit by itself and fails a
  // check for 0, 1 or 2.
  int status = -1;
  std::string out;
  std::string err;
};

// The suffix carries the file extension, which matters for plots: bandscore takes only names
// ending in .svg.
std::string scratch(const std::string& suffix) {
  return scratch_files::pathFor("bandscore_", suffix);
}

// Runs bandscore with the words (shell-quoted by the caller) and stdin, by a
// shell that becomes bandscore; `after` may add a pipe after it. Its standard
// output and error are captured.
Outcome bandscore(const std::string& words, const std::string& input = "",
                  const std::string& after = "") {
  process::Command command;
  const std::string line = std::string(BANDSCORE_PATH) + " " + words + after;
  // With exec the shell is replaced, so the ending seen here is bandscore's own. With a pipe after
  // it the shell must stay to run both sides, and the status is then that of the pipe's last
  // command.
  command.argv = {"/bin/sh", "-c", after.empty() ? "exec " + line : line};
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  command.err = process::Stdio::pipe();
  // The deadline of 120 seconds keeps a hung bandscore from hanging the whole test program.
  const process::Finished finished =
      process::runCaptured(command, input, process::Clock::now() + std::chrono::seconds(120));
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
  // returns an Outcome cannot do. The words in the message tell which run failed.
  EXPECT_EQ(finished.error, 0) << words;
  EXPECT_EQ(finished.captured.error, 0) << words;
  Outcome run;
  // Death by a signal has no exit code to report, so it becomes -1 here. Tests that care about the
  // signal use process::reap themselves.
  run.status = finished.ending.kind == process::Ending::Kind::exited ? finished.ending.code : -1;
  run.out = finished.captured.out;
  run.err = finished.captured.err;
  return run;
}

// word in single quotes for the shell that runs bandscore.
std::string quoted(const std::string& word) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The fake predictor in a mode, as one -p option for that shell.
std::string fakeOption(const std::string& mode) { return "-p " + quoted(fakePredictor(mode)); }

// Built before main runs, like other namespace constants, so fakePredictor must work without any
// setup done by a test. It is already quoted: put it into a bandscore() line as it is, not through
// quoted() again.
const std::string kEcho = fakeOption("echo");

TEST(Bandscore, HelpExitsZero) {
  const Outcome run = bandscore("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("STREAM"), std::string::npos);
  EXPECT_NE(run.out.find("--plot-points"), std::string::npos);
  // The help text is checked against the generators() table itself, so a generator added there
  // must show up in the help too.
  for (const Generator& generator : generators()) {
    const std::string line = std::string(generator.name) + " ";
    // The match starts at the line break, so the description begins 13 characters later: 1 for the
    // break, 2 for the indent and 10 for the padded name. For walk that is the name and 6 spaces.
    const std::size_t at = run.out.find("\n  " + line);
    // Must be fatal: npos + 13 wraps round to 12, and the next line would compare some unrelated
    // part of the help.
    ASSERT_NE(at, std::string::npos) << generator.name;
    EXPECT_EQ(run.out.substr(at + 13, generator.description.size()), generator.description);
  }
}

// The words follow the program name on the shell line, and the message is what standard error must
// hold. Some tests look for it anywhere in the text, others compare the whole.
struct UsageCase {
  const char* words;
  const char* message;
};

TEST(Bandscore, UsageAndStreamErrorsExitTwo) {
  const std::string bad = testdata("bad_line.txt");
  const UsageCase cases[] = {
      {"", "STREAM is required"},
      {"--bogus walk:5", "--bogus"},
      {"--format xml walk:5", "xml"},
      {"--alpha 0 walk:5", "--alpha must be a number between 0 and 1"},
      {"--alpha 1.5 walk:5", "--alpha must be a number between 0 and 1"},
      {"--timeout 0 walk:5", "the timeout must be a number of seconds above 0"},
      {"--plot-points 1 walk:5", "--plot-points"},
      {"walk:0", "walk:0: the length must be"},
      {"/nonexistent/stream.txt", "/nonexistent/stream.txt: No such file or directory"},
  };
  // A valid predictor is given each time, so the words of the case are the only thing left to
  // complain about.
  for (const UsageCase& c : cases) {
    const Outcome run = bandscore(kEcho + " " + c.words);
    EXPECT_EQ(run.status, 2) << c.words;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.words << ": " << run.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("bandscore: ", 0), 0u) << c.words << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.words;
  }
}

TEST(Bandscore, EveryMessageInBandscoresVoice) {
  // Usage errors end with this hint. An error about a stream that cannot be found, as in the last
  // check of this test, does not.
  const std::string hint = "\nRun with --help for more information.\n";
  const std::string generators = "the generators are walk, trend, seasonal, shift, jumps, constant";
  const UsageCase cases[] = {
      // The option parser's own, and the checks after it: the same form.
      {"--bogus walk:5", "The following argument was not expected: --bogus"},
      {"--format xml walk:5", "--format: xml not in {table,csv,json}"},
      {"", "STREAM is required"},
      {"--alpha 2 walk:5", "--alpha must be a number between 0 and 1, not '2'"},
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
  // No -p here: these errors must come out whether or not a predictor was named.
  for (const UsageCase& c : cases) {
    const Outcome run = bandscore(c.words);
    EXPECT_EQ(run.status, 2) << c.words;
    // The whole of standard error is compared, so a second message or a changed line break fails
    // too.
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

// The expected text is made in this process by the same library calls, so the test checks parsing
// and printing in the program, not the values of the generators. The words cover a missing seed, a
// given one and a negative one.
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
  const Outcome written = bandscore("--generate seasonal:300:4");
  ASSERT_EQ(written.status, 0);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next run reads it.
  std::ofstream(file) << written.out;
  const Outcome fromFile = bandscore(kEcho + " --format json " + file);
  const Outcome generated = bandscore(kEcho + " --format json seasonal:300:4");
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  ASSERT_EQ(generated.status, 0) << generated.err;
  // Only values that follow from the numbers are compared. The stream's name differs between the
  // two rows, and latencies differ from run to run.
  for (const char* key : {"numbers", "coverage", "mean_width", "interval_score"}) {
    EXPECT_EQ(nlohmann::json::parse(fromFile.out)[0][key],
              nlohmann::json::parse(generated.out)[0][key])
        << key;
  }
}

TEST(Bandscore, GenerateIntoAPipeThatClosesEndsQuietly) {
  // head leaves after two lines while far more output than a pipe holds is still to come, so
  // bandscore must meet the closed pipe. The status is not checked because it would be head's.
  // Standard error is still bandscore's, since the pipe takes only standard output.
  const Outcome run = bandscore("--generate walk:2000000", "", " | head -n 2");
  EXPECT_EQ(run.out, "-121\n-78\n");
  EXPECT_EQ(run.err, "");
}

TEST(Bandscore, ABadStreamStopsEverythingBeforeAnythingRuns) {
  const std::string bad = testdata("bad_line.txt");
  // The good stream comes first: were streams read one by one as they are run, walk:5 would
  // already have given a row before the bad line was found.
  const Outcome run = bandscore(kEcho + " walk:5 " + bad);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "bandscore: " + bad + ":3: not an integer: \"three\"\n");
  EXPECT_EQ(run.out, "");
}

TEST(Bandscore, JsonScoresAHandMadeStream) {
  // Stream 1 2 3 3 10 and the bands n-1 n+1: [0,2] holds 2, [1,3] holds 3,
  // [2,4] holds 3, [2,4] misses 10 by 6 (score 2 + 20 * 6 = 122); the band
  // after 10 has no next number. Coverage 3/4, interval score 128/4.
  const Outcome run = bandscore(kEcho + " --format json " + testdata("five.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  // The report is an array with one row for each pair of stream and program, so one of each gives
  // one row.
  ASSERT_EQ(json.size(), 1u);
  const nlohmann::json& row = json[0];
  // A count of the keys makes a key added or dropped by accident show up here, even if no other
  // check names it.
  EXPECT_EQ(row.size(), 18u);
  EXPECT_EQ(row["stream"], testdata("five.txt"));
  EXPECT_TRUE(row["key"].is_null());
  EXPECT_TRUE(row["column"].is_null());
  EXPECT_EQ(row["program"], fakePredictor("echo"));
  EXPECT_EQ(row["numbers"], 5);
  EXPECT_EQ(row["answers"], 5);
  // Each band is scored against the number after it, so 5 answers give 4 scores.
  EXPECT_EQ(row["scored"], 4);
  // Exact comparison works here because 0.75, 2.0 and 32.0 have exact binary forms.
  EXPECT_EQ(row["coverage"], 0.75);
  EXPECT_EQ(row["mean_width"], 2.0);
  EXPECT_EQ(row["median_width"], 2.0);
  EXPECT_EQ(row["interval_score"], 32.0);
  EXPECT_EQ(row["longest_miss_run"], 1);
  // Latencies depend on the machine, so only their sign and their order can be checked.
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
  // The rows come stream by stream and, within a stream, in the order of the -p options: rows 1 to
  // 4 are hang, killed, flood and echo on five.txt, and row 5 starts constant:4. The short timeout
  // bounds what the hanging one costs.
  const Outcome run = bandscore("--timeout 0.5 --format csv " + fakeOption("hang") + " " +
                                fakeOption("killed") + " " + fakeOption("flood") + " " + kEcho +
                                " " + testdata("five.txt") + " constant:4");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Fatal, because the lines below index into rows.
  ASSERT_EQ(rows.size(), 9u);  // a header and 2 streams x 4 programs
  EXPECT_NE(rows[1].find(",no answer within 0.5 s at number 3"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(",ended early (signal SIGUSR1) at number 3"), std::string::npos);
  EXPECT_NE(rows[3].find(",more answer lines than numbers; answers out of step and not scored"),
            std::string::npos);
  // The proper one: no problem, then what the run was asked.
  EXPECT_NE(rows[4].find(std::string(",,0.1,0,") + NUMBERSTREAM_VERSION), std::string::npos);
  EXPECT_EQ(rows[5].rfind("constant:4,", 0), 0u);
}

TEST(Bandscore, APredictorThatAnswersTwiceIsAlwaysFlagged) {
  // Its second line comes late, after a pause: whenever it comes, the row
  // says so, in every run.
  for (int run = 0; run < 20; ++run) {
    const Outcome result =
        bandscore("-q --format csv " + fakeOption("late-twice") + " walk:" + (run % 2 ? "4" : "1"));
    ASSERT_EQ(result.status, 0) << result.err;
    // Skips the header line. With one stream and one program, the rest is the single row.
    const std::string row = result.out.substr(result.out.find('\n') + 1);
    EXPECT_NE(row.find(",more answer lines than numbers; answers out of step and not scored"),
              std::string::npos)
        << "run " << run << ": " << row;
  }
}

TEST(Bandscore, ShowsWhatAFailingPredictorSaidUnderTheTable) {
  const std::string failing = fakePredictor("traceback");
  // The same words are used for the table and, further down, for csv and json, so the format is
  // the only difference.
  const std::string words = "--timeout 0.5 -p " + quoted(failing) + " " + fakeOption("silent") +
                            " " + kEcho + " " + testdata("five.txt");
  const Outcome table = bandscore("-q " + words);
  ASSERT_EQ(table.status, 0) << table.err;
  const std::string section = "\nstandard error of " + failing + " on " + testdata("five.txt") +
                              ":\n  error line 3\n  error line 4\n  error line 5\n"
                              "  error line 6\n  error line 7\n";
  // Guards the subtraction below: with shorter output the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(table.out.size(), section.size());
  EXPECT_EQ(table.out.substr(table.out.size() - section.size()), section) << table.out;
  // The hint about buffering belongs to a timeout at number 1. The timeout at number 3 in
  // MisbehavingPredictorsDoNotStopTheRun is expected without it.
  EXPECT_NE(table.out.find("no answer within 0.5 s (is its output buffered? flush after each "
                           "line) at number 1"),
            std::string::npos)
      << table.out;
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
  const Outcome run = bandscore("-q " + fakeOption("flood") + " " + kEcho + " constant:6:2");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t echo = run.out.find(fakePredictor("echo"));
  const std::size_t flood = run.out.find(fakePredictor("flood"));
  ASSERT_NE(echo, std::string::npos);
  ASSERT_NE(flood, std::string::npos);
  EXPECT_LT(echo, flood);
  EXPECT_EQ(run.out.rfind("stream ", 0), 0u);
  EXPECT_EQ(run.err, "");  // no progress bar when standard error is a file
}

TEST(Bandscore, WritesThePlot) {
  const std::string svg = ::testing::TempDir() + "/bandscore_main_plot.svg";
  // A plot left by an earlier run would satisfy the checks below even if this run wrote nothing.
  std::remove(svg.c_str());
  const Outcome run = bandscore("-q --plot " + svg + " --plot-points 50 " + kEcho + " " +
                                fakeOption("garbage") + " seasonal:200 walk:10");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("seasonal:200: the last 50 of 200 numbers"), std::string::npos);
  // One ribbon is expected for each of the two programs on the one stream drawn. Searching on from
  // at + 1 finds the next match and not the same one again.
  std::size_t ribbons = 0;
  for (std::size_t at = text.find("class=\"ribbon\""); at != std::string::npos;
       at = text.find("class=\"ribbon\"", at + 1)) {
    ++ribbons;
  }
  EXPECT_EQ(ribbons, 2u);
  EXPECT_EQ(text.find("walk:10"), std::string::npos);  // only the first stream
}

TEST(Bandscore, APlotThatCannotBeWrittenStopsEverythingBeforeAnythingRuns) {
  // The fake writes its process id when it starts: no file, no start.
  const std::string pidFile = scratch(".pid");
  // Its name passes the check for .svg, so the run has to fail at opening the file for writing, a
  // later check than the one plot.png and plot fail at.
  const std::string folder = scratch(".svg");  // a folder with a picture's name
  std::remove(pidFile.c_str());
  ::mkdir(folder.c_str(), 0700);
  // The variable reaches the fake by inheritance, through the shell and bandscore.
  ASSERT_EQ(setenv("FAKE_PID_FILE", pidFile.c_str(), 1), 0);
  // Two paths that cannot be opened and two names without the right ending. All must be refused
  // with status 2 before the predictor starts.
  for (const std::string& plot : {std::string("/nonexistent/plot.svg"), folder,
                                  std::string("plot.png"), std::string("plot")}) {
    const Outcome run =
        bandscore("-q --timeout 30 --plot " + plot + " " + fakeOption("hang") + " walk:5");
    EXPECT_EQ(run.status, 2) << plot;
    EXPECT_EQ(run.err.rfind("bandscore: --plot " + plot + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "") << plot;
    // A stream on a file that does not exist is not good, so this shows that the fake left no
    // process id.
    EXPECT_FALSE(std::ifstream(pidFile).good()) << plot << ": the predictor was started";
  }
  // Otherwise fakes started by later tests in this process would write to this path as well.
  unsetenv("FAKE_PID_FILE");
  ::rmdir(folder.c_str());
}

TEST(Bandscore, APlotWriteThatFailsIsAnOutputError) {
  // The file opens, and every write to it fails (no space left).
  const std::string full = scratch("_full.svg");
  // symlink fails if the name exists, so a link left by an earlier run has to go first.
  std::remove(full.c_str());
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  const Outcome run = bandscore("-q --plot " + full + " " + kEcho + " walk:5");
  // Status 1 and not 2: the request was valid, and the failure came when writing the result. The
  // report on standard output is still complete, as the check for the echo row shows.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bandscore: --plot " + full + ": No space left on device\n");
  EXPECT_NE(run.out.find(fakePredictor("echo")), std::string::npos);
  // This removes the link, not the device it points to.
  std::remove(full.c_str());
}

TEST(Bandscore, APlotReplacesTheOldFileWhole) {
  const std::string svg = scratch(".svg");
  // The old file is far longer than the new picture. Writing over it without cutting it off would
  // leave a tail of x, which the checks on the last bytes would find.
  std::ofstream(svg) << std::string(1000000, 'x');
  const Outcome run = bandscore("-q --plot " + svg + " " + kEcho + " walk:20");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_EQ(text.find('x', text.size() - 10), std::string::npos);
  // The closing tag and its line break are 7 characters, so nothing may follow the picture.
  EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
}

TEST(Bandscore, PlotDashWritesThePictureToStandardOutputAndTheReportToStandardError) {
  // With the picture on standard output, the report has to go elsewhere or the SVG would not
  // parse. The checks below hold both streams to that.
  const Outcome run = bandscore("-q --plot - " + kEcho + " walk:20");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("<?xml", 0), 0u);
  EXPECT_EQ(run.out.substr(run.out.size() - 7), "</svg>\n");
  // The search starts at 1 to pass over the match at 0, so a second picture would be found.
  EXPECT_EQ(run.out.find("<?xml", 1), std::string::npos);
  EXPECT_EQ(run.err.rfind("stream ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(fakePredictor("echo")), std::string::npos);
  // The dash must mean standard output and not create a file of that name in the working folder.
  EXPECT_FALSE(std::ifstream("-").good());
}

// The predictors of this build, run by their names as a user would.
TEST(Bandscore, AHundredThousandPointPlotStaysSmallAndRenders) {
  const std::string svg = scratch(".svg");
  std::remove(svg.c_str());
  // Without -p the default predictors run, looked up by name. One that is not found shows as a
  // problem in its row, not as a failed run, hence the separate check below.
  const Outcome run = bandscore("-q --plot " + svg + " --plot-points 100000 walk:100000");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("program not found"), std::string::npos) << run.out;
  const std::string text = slurp(svg);
  EXPECT_NE(text.find("walk:100000: the last 100000 of 100000 numbers"), std::string::npos);
  // Four programs: about 100 KB each at most, whatever the points.
  EXPECT_LT(text.size(), 512u * 1024u);
  // The checks above need no outside tool and have already run. Only the rendering is skipped.
  if (!onPath("rsvg-convert")) {
    GTEST_SKIP() << "no rsvg-convert (Debian package librsvg2-bin)";
  }
  const std::string png = scratch(".png");
  EXPECT_EQ(runTool({"rsvg-convert", "-o", png, svg}), 0);
  std::ifstream image(png, std::ios::binary);
  // Zeroed, so that a missing or short file compares unequal instead of reading unset bytes.
  char signature[8] = {};
  image.read(signature, sizeof signature);
  // A PNG file starts with the byte 0x89 and then these three letters, so the comparison starts at
  // index 1.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// The options to try, the exact number of column headings they give and the upper limit for the
// length of a line.
struct TableWidthCase {
  const char* words;
  std::size_t headings;
  std::size_t widest;
};

TEST(Bandscore, TheDefaultTableFitsOneHundredColumns) {
  // Starts with a space because it is appended directly to the options of each case.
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
    // Counts words split at spaces, so a heading made of two words would count twice.
    for (std::string word; words >> word;) ++headings;
    EXPECT_EQ(headings, c.headings) << c.words;
    std::size_t widest = heading.size();
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find("program not found"), std::string::npos);
      // The length is in bytes, which equals columns only while the table is plain ASCII.
      widest = std::max(widest, line.size());
    }
    EXPECT_LE(widest, c.widest) << c.words << "\n" << run.out;
  }
}

// The parameter is the signal that ends bandscore.
class EndingBandscore : public ::testing::TestWithParam<int> {};

TEST_P(EndingBandscore, StopsTheRunningPredictor) {
  const std::string pidFile =
      ::testing::TempDir() + "/bandscore_hang_pid_" + std::to_string(GetParam());
  std::remove(pidFile.c_str());
  ASSERT_EQ(setenv("FAKE_PID_FILE", pidFile.c_str(), 1), 0);
  const std::string hang = fakePredictor("hang");
  process::Command command;
  // Started without a shell, so the process id is bandscore's own and the signal goes straight to
  // it.
  command.argv = {BANDSCORE_PATH, "-q", "--timeout", "30", "-p", hang, "constant:5"};
  command.in = process::Stdio::null();
  const process::Spawned spawned = process::spawn(command);
  ASSERT_EQ(spawned.error, 0);
  const pid_t pid = spawned.pid;
  pid_t group = 0;
  // Signalling too early would prove nothing, as there would be no predictor to stop. The file is
  // read again at each try, since it may not exist yet or still be empty.
  const bool started = eventually([&] {
    std::ifstream(pidFile) >> group;
    return group > 0 && liveMembers(group) == 2;  // the shell and its sleep
  });
  // The signal is sent and the child reaped before started is asserted, so a failed start does not
  // leave bandscore running for the rest of the tests.
  kill(pid, GetParam());
  const process::Ending ending = process::reap(pid);
  ASSERT_TRUE(started);
  // bandscore must die of the signal itself and not exit with some code, so that its parent can
  // see what ended it.
  EXPECT_TRUE(ending.signaledBy(GetParam())) << ending.code;
  // Polled, because the members of the group may still be going away when bandscore has been
  // reaped.
  EXPECT_TRUE(eventually([&] { return liveMembers(group) == 0; }));
  unsetenv("FAKE_PID_FILE");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBandscore, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

struct StartCase {
  std::string program;  // one -p value
  std::string message;  // the whole of standard error
};

TEST(Bandscore, ProgramsThatCannotStartStopEverythingBeforeAnythingRuns) {
  // The fake leaves its process id in FAKE_PID_FILE when it runs at all.
  const std::string pidFile = ::testing::TempDir() + "/bandscore_cannot_start_pid";
  ASSERT_EQ(setenv("FAKE_PID_FILE", pidFile.c_str(), 1), 0);
  const std::string folder = BANDSCORE_TESTDATA;
  // The cases go through the stages of a start: finding the name, executing the file, finding its
  // interpreter and splitting the command. Only the last two, which are mistakes in the command
  // line itself, carry the help hint. The carriage return in the interpreter's name is expected in
  // visible form, as \x0d.
  const StartCase cases[] = {
      {"nosuchprog", "bandscore: nosuchprog: program not found beside bandscore or on PATH\n"},
      {"/nonexistent/predictor",
       "bandscore: cannot start /nonexistent/predictor: No such file or directory\n"},
      {folder, "bandscore: cannot start " + folder + ": Is a directory\n"},
      {testdata("not_executable.txt"),
       "bandscore: cannot start " + testdata("not_executable.txt") + ": Permission denied\n"},
      {testdata("data_executable.txt"),
       "bandscore: cannot start " + testdata("data_executable.txt") + ": Exec format error\n"},
      {testdata("dos_shebang.sh"),
       "bandscore: cannot start " + testdata("dos_shebang.sh") +
           ": bad interpreter \"/bin/sh\\x0d\": No such file or directory\n"},
      {fakePredictor("echo") + " \"x",
       "bandscore: -p \"" + fakePredictor("echo") +
           " \"x\": unbalanced double quote\nRun with --help for more information.\n"},
      {fakePredictor("echo") + " | tee", "bandscore: -p \"" + fakePredictor("echo") +
                                             " | tee\": '|' needs a shell: quote it, or run one "
                                             "with sh -c\nRun with --help for more information.\n"},
  };
  for (const StartCase& c : cases) {
    // Cleared before each case, so a file left by one case is not blamed on the next.
    std::remove(pidFile.c_str());
    const Outcome run =
        bandscore(fakeOption("hang") + " -p " + quoted(c.program) + " --timeout 30 walk:5");
    EXPECT_EQ(run.status, 2) << c.program;
    EXPECT_EQ(run.err, c.message) << c.program;
    EXPECT_EQ(run.out, "") << c.program;
    EXPECT_FALSE(std::ifstream(pidFile).good()) << c.program << ": the fake ran";
  }
  // Every program is checked, and each one that cannot start is named.
  const Outcome run = bandscore("-p nosuchprog " + kEcho + " -p " + folder + " walk:5");
  EXPECT_EQ(run.status, 2);
  // The messages come in the order of the options, with the good program between them saying
  // nothing. The indexes refer to nosuchprog and the folder, so reordering the cases above breaks
  // this check.
  EXPECT_EQ(run.err, cases[0].message + cases[2].message);
  unsetenv("FAKE_PID_FILE");
}

// A null meanWidth goes with a program that fails: the row is there, its width is null and its
// problem is a text.
struct CommandCase {
  std::string program;  // one -p value
  nlohmann::json meanWidth;
  bool problem;
};

TEST(Bandscore, ProgramsTakeArgumentsSplitAsAShellWould) {
  // The fake's mode split K [WORD] answers n-K n+K, and fails unless
  // WORD, when given, is "two words".
  const std::string split = fakePredictor("split");
  // A band from n-K to n+K is 2K wide, so K = 5 gives 10 and K = 7 gives 14. The middle cases
  // spell the same two words in single quotes, in joined double and single quotes and with a
  // backslash, and all must reach the fake as one argument.
  const CommandCase cases[] = {
      {split + " 5", 10.0, false},
      {split + " '7' 'two words'", 14.0, false},
      {split + " 7 \"two\"' 'words", 14.0, false},
      {split + " 7 two\\ words", 14.0, false},
      {split + " 7 two words", nullptr, true},  // three arguments: the fake fails
      {"sh " + split + " 2", 4.0, false},       // sh looked up on PATH
      {"env K=1 " + split + " 3", 6.0, false},
  };
  for (const CommandCase& c : cases) {
    // Two splittings are at work: quoted() protects the command from the shell that runs
    // bandscore, so the quotes inside it arrive whole and bandscore splits them itself.
    const Outcome run = bandscore("-q --format json -p " + quoted(c.program) + " constant:5");
    // The status is 0 even for the case whose program fails: that is reported in its row.
    ASSERT_EQ(run.status, 0) << c.program << ": " << run.err;
    const nlohmann::json row = nlohmann::json::parse(run.out)[0];
    EXPECT_EQ(row["program"], c.program);  // as written
    EXPECT_EQ(row["mean_width"], c.meanWidth) << c.program;
    EXPECT_EQ(row["problem"].is_string(), c.problem) << c.program << ": " << row["problem"];
  }
}

TEST(Bandscore, BareNamesAreFoundBesideBandscoreFirst) {
  // PATH lacks the build folder: slopecast is found beside bandscore.
  const Outcome run = bandscore("-q --format csv -p slopecast -p 'slopecast --bogus' walk:5");
  ASSERT_EQ(run.status, 0) << run.err;
  // The row reads 5 numbers, 5 answers and 4 scored, which shows that the program really ran and
  // answered.
  EXPECT_NE(run.out.find("\nwalk:5,slopecast,5,5,4,"), std::string::npos) << run.out;
  // The row's name is the command as written (slopecast lets arguments be).
  EXPECT_NE(run.out.find("\nwalk:5,slopecast --bogus,"), std::string::npos) << run.out;
}

// The json rows of a run, which must succeed.
nlohmann::json jsonRows(const std::string& words, const std::string& input = "") {
  const Outcome run = bandscore("-q --format json " + words, input);
  EXPECT_EQ(run.status, 0) << words << ": " << run.err;
  // The failure is already recorded above. The empty array avoids parsing output that may be
  // empty, where parse would throw.
  return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json::array();
}

TEST(Bandscore, ReadsRealFilesWithAByteOrderMarkAndEmptyLinesAtTheEnd) {
  const Outcome run = bandscore(kEcho + " --format json " + testdata("bom_trailing.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json row = nlohmann::json::parse(run.out)[0];
  // The scores must equal those of crlf.txt, so the byte order mark and the empty lines must not
  // change any number.
  const nlohmann::json same = jsonRows(kEcho + " " + testdata("crlf.txt"))[0];
  EXPECT_EQ(row["numbers"], 5);
  for (const char* key : {"coverage", "mean_width", "interval_score", "longest_miss_run"}) {
    EXPECT_EQ(row[key], same[key]) << key;
  }
  EXPECT_EQ(jsonRows(kEcho + " -", "1\n2\n3\n\n\n")[0]["numbers"], 3);
}

// One run of the echo predictor on a file or on standard input. Null values mean that the run must
// be refused with nothing on standard output; otherwise only the listed keys of the row are
// checked.
struct FileCase {
  std::string words;
  std::string input;  // standard input
  int status;
  std::string err;        // the whole of standard error
  nlohmann::json values;  // keys and values of the row, when it ran
};

TEST(Bandscore, SkipsLinesThatAreNotNumbersAndReadsDecimalsOnRequest) {
  const std::string messy = testdata("messy.txt");
  const std::string decimals = testdata("decimals.txt");
  // decimals.txt is 1.00 1.5 -0.25 2, sent as 100 150 -25 200; echo's band
  // n-1 n+1 misses by 49, 174 and 224 hundredths: (982 + 3482 + 4482) / 3.
  const FileCase cases[] = {
      {messy, "", 2, "bandscore: " + messy + ":1: not an integer: \"value\"\n", nullptr},
      {"--skip-invalid " + messy,
       "",
       0,
       "bandscore: " + messy + ": skipped 4 lines that are not integers\n",
       {{"numbers", 5}, {"coverage", 0.25}}},
      {"--skip-invalid -", "x\n", 2, "bandscore: (standard input): no numbers\n", nullptr},
      {"--decimals 2 " + decimals,
       "",
       0,
       "",
       {{"numbers", 4}, {"mean_width", 0.02}, {"median_width", 0.02}, {"interval_score", 29.82}}},
      {"--decimals 2 -", "1.00\n1.5\n-0.25\n2\n", 0, "", {{"interval_score", 29.82}}},
      {"--decimals 3 -",
       "1.00\n1.5\n-0.25\n2\n",
       0,
       "",
       {{"mean_width", 0.002}, {"interval_score", 29.982}}},
      {"--decimals 1 " + decimals, "", 2,
       "bandscore: " + decimals +
           ":1: more than 1 digit after the point: \"1.00\" (for numbers with 2 digits after "
           "the point, give --decimals 2)\n",
       nullptr},
      {"--decimals 2 -", "1\n92233720368547758.08\n", 2,
       "bandscore: (standard input):2: beyond the 64-bit range once multiplied by 10^2: "
       "\"92233720368547758.08\"\n",
       nullptr},
      {"--decimals 2 --skip-invalid -",
       "1.5\nn/a\n2\n",
       0,
       "bandscore: (standard input): skipped 1 line that is not a number\n",
       {{"numbers", 2}, {"interval_score", 9.82}}},
      {"--decimals 2 -", "1.5\nn/a\n", 2, "bandscore: (standard input):2: not a number: \"n/a\"\n",
       nullptr},
  };
  for (const FileCase& c : cases) {
    const Outcome run = bandscore(kEcho + " -q --format json " + c.words, c.input);
    EXPECT_EQ(run.status, c.status) << c.words;
    EXPECT_EQ(run.err, c.err) << c.words;
    if (c.values.is_null()) {
      EXPECT_EQ(run.out, "") << c.words;
      continue;
    }
    // A failed run has been reported above and may have printed no JSON to parse.
    if (run.status != 0) continue;
    const nlohmann::json row = nlohmann::json::parse(run.out)[0];
    // Values are compared exactly, so the report must write 29.82 in a form that reads back as
    // that same double, without digits left over from scaling.
    for (const auto& [key, value] : c.values.items()) EXPECT_EQ(row[key], value) << c.words << key;
  }
}

TEST(Bandscore, TableShowsDecimalDataInItsOwnUnits) {
  // The data has 2 digits after the point, so 3 are expected in the table. The spaces around each
  // value in the checks make sure that a whole cell matches and not part of a longer number.
  const Outcome run = bandscore(kEcho + " -q --decimals 2 " + testdata("decimals.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  // mean_width, median_width and interval_score, one digit beyond the data's.
  EXPECT_NE(run.out.find("  0.020  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  29.820  "), std::string::npos) << run.out;
}

TEST(Bandscore, GeneratorsAreNotScaledByDecimals) {
  // The score must be the same with and without the option: a generator makes whole numbers, so
  // there is nothing to scale back.
  const nlohmann::json plain = jsonRows(kEcho + " walk:50");
  const nlohmann::json decimal = jsonRows(kEcho + " --decimals 3 walk:50");
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(decimal.size(), 1u);
  EXPECT_EQ(decimal[0]["interval_score"], plain[0]["interval_score"]);
  // If the option did apply, this width would be 0.002.
  EXPECT_EQ(decimal[0]["mean_width"], 2.0);
}

TEST(Bandscore, BadDecimalsAndJobsAreUsageErrors) {
  // The value -1 starts with a dash and must still be read as the value of --decimals, not as an
  // unknown option.
  const UsageCase cases[] = {
      {"--decimals 19 walk:5", "the decimals must be a whole number from 0 to 18, not '19'"},
      {"--decimals -1 walk:5", "the decimals must be a whole number from 0 to 18, not '-1'"},
      {"--decimals x walk:5", "the decimals must be a whole number from 0 to 18, not 'x'"},
      {"-j 257 walk:5", "--jobs must be a whole number from 0 to 256, not '257'"},
      {"-j x walk:5", "--jobs"},
  };
  for (const UsageCase& c : cases) {
    const Outcome run = bandscore(kEcho + " " + c.words);
    EXPECT_EQ(run.status, 2) << c.words;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.words << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.words;
  }
}

// The csv report without the latency columns, which vary from run to run.
std::string withoutLatencies(const std::string& csv) {
  std::istringstream lines(csv);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, ',');) fields.push_back(field);
    // getline gives no last field when a line ends in a comma, so the empty one is added by hand
    // to keep it in the comparison.
    if (line.back() == ',') fields.push_back("");
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Counted from 0, fields 10 and 11 are the two latencies. Every field kept is followed by a
      // comma, the last one too.
      if (i != 10 && i != 11) out += fields[i] + ",";
    }
    out += "\n";
  }
  return out;
}

TEST(Bandscore, JobsGiveTheSameReportAsOneAtATime) {
  const std::string streams =
      "walk:1500 trend:1500 seasonal:1500 shift:1500 jumps:1500 constant:1500";
  const Outcome one = bandscore("-q --format csv -j 1 " + streams);
  ASSERT_EQ(one.status, 0) << one.err;
  // The run with one job is the reference: the others must match it in every remaining field and
  // in the order of the rows, though their programs may finish in another order.
  const std::string expected = withoutLatencies(one.out);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 31);  // 6 streams x 5 programs
  EXPECT_EQ(expected.find("problem,\nwalk:1500,flatband-1000,1500,1500,1499,1,"),
            expected.find("problem,\n"));
  // 0 is a valid number of jobs as well and must give the same report.
  for (const char* jobs : {"2", "3", "0"}) {
    const Outcome parallel = bandscore(std::string("-q --format csv -j ") + jobs + " " + streams);
    ASSERT_EQ(parallel.status, 0) << parallel.err;
    EXPECT_EQ(withoutLatencies(parallel.out), expected) << "-j " << jobs;
  }
}

TEST(Bandscore, JobsRunSideBySide) {
  // Each meeting fake answers only once the other one has started.
  const std::string meeting = ::testing::TempDir() + "/bandscore_main_meet";
  for (const char* jobs : {"2", "1"}) {
    // In the second round the folder is already there and the call fails, which does no harm. What
    // matters is that a and b are removed: left from the first round, they would make the other
    // fake look started.
    mkdir(meeting.c_str(), 0755);
    std::remove((meeting + "/a").c_str());
    std::remove((meeting + "/b").c_str());
    const std::string meet = fakePredictor("meet " + meeting);
    // With 2 jobs both fakes run at once and each sees the other. With 1 job the first waits for
    // one that cannot start before it ends, so it runs into the timeout of 1 second at its first
    // number.
    const Outcome run =
        bandscore(std::string("-q --format csv --timeout 1 -j ") + jobs + " -p " +
                  quoted(meet + " a b") + " -p " + quoted(meet + " b a") + " constant:3");
    ASSERT_EQ(run.status, 0) << run.err;
    if (std::string(jobs) == "2") {
      EXPECT_EQ(run.out.find("no answer"), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.out.find(",no answer within 1 s (is its output buffered? flush after each "
                             "line) at number 1,"),
                std::string::npos)
          << run.out;
    }
  }
}

TEST(Bandscore, EndingBandscoreStopsEveryRunningPredictor) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string pidBase =
        ::testing::TempDir() + "/bandscore_jobs_pid_" + std::to_string(signalNumber) + "_";
    // The first word is only the name the program sees as its own. The file to run is given by
    // command.program below.
    std::vector<std::string> words = {"bandscore", "-q", "-j", "3", "--timeout", "30"};
    for (const char* name : {"a", "b", "c"}) {
      std::remove((pidBase + name).c_str());
      words.push_back("-p");
      // Each predictor gets its own file through env: a variable set for the whole run would have
      // all three write to the same one. env then becomes the fake, so it adds no process to the
      // group.
      words.push_back("env FAKE_PID_FILE=" + pidBase + name + " " + fakePredictor("hang"));
    }
    words.push_back("constant:5");
    process::Command command;
    command.argv = words;
    command.program = BANDSCORE_PATH;
    command.in = process::Stdio::null();
    const process::Spawned spawned = process::spawn(command);
    ASSERT_EQ(spawned.error, 0);
    const pid_t pid = spawned.pid;
    std::vector<pid_t> groups(3, 0);
    // All three groups must be complete in the same try. With -j 3 they run together, and the
    // signal then has three predictors to stop at once.
    const bool started = eventually([&] {
      for (std::size_t i = 0; i < 3; ++i) {
        std::ifstream(pidBase + "abc"[i]) >> groups[i];
        if (groups[i] <= 0 || liveMembers(groups[i]) != 2) return false;  // a shell, a sleep
      }
      return true;
    });
    // As in the test for one predictor, the child is ended and reaped before anything fatal is
    // asserted.
    kill(pid, signalNumber);
    const process::Ending ending = process::reap(pid);
    ASSERT_TRUE(started) << signalNumber;
    EXPECT_TRUE(ending.signaledBy(signalNumber)) << signalNumber << ": " << ending.code;
    for (pid_t group : groups) {
      EXPECT_TRUE(eventually([&] { return liveMembers(group) == 0; })) << signalNumber;
    }
  }
}

TEST(Bandscore, ProgressBarFitsTheTerminalAndSaysTheTimeLeft) {
  // The test holds the master side of a pseudo-terminal and bandscore gets the other side as its
  // standard error, so it draws as it would for a user. O_NOCTTY keeps the terminal from becoming
  // the test's own controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 40;
  // The width must be set before bandscore starts, so that it finds 40 columns from its first
  // drawing on.
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  const std::string slow = fakePredictor("slow");
  // Closed on exec, so the child keeps only the copy made for its standard error. A further open
  // copy in a process that lives on would keep the read loop below from ending.
  const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  process::Command command;
  command.argv = {BANDSCORE_PATH, "--timeout", "30", "-p", slow, "-p", slow, "constant:20:7"};
  // Only the bar is of interest, and the report would otherwise land in the test's own output.
  command.out = process::Stdio::null();
  command.err = process::Stdio::descriptor(slave);
  // COLUMNS says otherwise: the terminal's own width wins.
  command.environment.emplace();
  // The environment is copied without COLUMNS, since with two entries of one name it is unclear
  // which a program reads.
  for (char** setting = environ; *setting != nullptr; ++setting) {
    if (std::string(*setting).rfind("COLUMNS=", 0) != 0) command.environment->push_back(*setting);
  }
  command.environment->push_back("COLUMNS=200");
  const process::Spawned spawned = process::spawn(command);
  close(slave);  // the child's copy is the last one: EIO once it ends
  ASSERT_EQ(spawned.error, 0);
  std::string drawn;
  // The output is drained before the child is reaped: a terminal holds only a limited amount, and
  // a child blocked on a full one would never end. An interrupted read is tried again.
  for (;;) {
    char chunk[512];
    const ssize_t count = read(master, chunk, sizeof chunk);
    if (count > 0) {
      drawn.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;  // EIO once the last descriptor of the terminal is closed
    }
  }
  const process::Ending ending = process::reap(spawned.pid);
  close(master);
  EXPECT_TRUE(ending.exitedWith(0)) << ending.code;
  EXPECT_EQ(drawn.find('\n'), std::string::npos) << drawn;  // redrawn in place, never scrolled
  // Counts the redraws that show text and those among them that state the time left.
  std::size_t lines = 0;
  std::size_t withTimeLeft = 0;
  std::istringstream redraws(drawn);
  // Each redraw starts with a carriage return, so splitting there gives one drawing at a time.
  for (std::string line; std::getline(redraws, line, '\r');) {
    // The sequence that clears the rest of the line takes no columns, so it and what follows it
    // are cut off before the length is measured.
    const std::size_t clear = line.find("\033[K");
    if (clear != std::string::npos) line.erase(clear);
    // Strictly less than 40: a text that fills the last column could make a terminal wrap to the
    // next line, and the bar would no longer be redrawn in place.
    EXPECT_LT(line.size(), 40u) << line;
    if (line.empty()) continue;
    ++lines;
    if (line.find(" left ") != std::string::npos) ++withTimeLeft;
  }
  // At least two drawings show that the bar moved, not just that it appeared.
  EXPECT_GE(lines, 2u) << drawn;
  EXPECT_GE(withTimeLeft, 1u) << drawn;
}

}  // namespace
}  // namespace bandscore
