// adaptband on monitoring data, end to end: decimals, the verdict, keyed
// series, the state file (resumed runs, signals, damaged files) and keys
// sharded over processes by GNU parallel.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adaptband/monitor/series.h"
#include "adaptband/monitor/state_file.h"
#include "tests/child.h"
#include "tests/programs.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

Finished adaptband(std::vector<std::string> arguments, const std::string& input) {
  Launch launch(programs::adaptband.path);
  launch.arguments = std::move(arguments);
  return testing_child::run(launch, input);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A metric: a level that wanders, a daily wave and noise, in hundredths.
std::vector<long> metric(unsigned seed, int count) {
  std::mt19937_64 random(seed);
  std::vector<long> values;
  long level = 5000;
  for (int t = 0; t < count; ++t) {
    level += static_cast<long>(random() % 41) - 20;
    values.push_back(level + (t % 24 < 12 ? 700 : 0) + static_cast<long>(random() % 300));
  }
  return values;
}

// value / 10^decimals written with exactly that many decimals, by hand.
std::string withPoint(long value, int decimals) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  if (decimals > 0) {
    while (static_cast<int>(digits.size()) <= decimals) digits.insert(0, "0");
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (negative ? "-" : "") + digits;
}

// A whole-number answer line "L U" with the point put in.
std::string answerWithPoint(const std::string& line, int decimals) {
  const std::size_t space = line.find(' ');
  return withPoint(std::stol(line.substr(0, space)), decimals) + " " +
         withPoint(std::stol(line.substr(space + 1)), decimals);
}

TEST(AdaptbandMonitor, DecimalsAnswerAsTheWholeNumbersTimesTenToTheD) {
  const std::vector<long> values = metric(3, 2000);
  for (const int decimals : {0, 1, 2, 5}) {
    std::string scaled;
    std::string written;
    for (const long v : values) {
      scaled += std::to_string(v) + "\n";
      // The same value as a decimal, its trailing zeros dropped now and then.
      std::string text = withPoint(v, decimals);
      if (decimals > 0 && v % 10 == 0 && v % 3 == 0) text.pop_back();
      if (decimals > 0 && text.back() == '.') text.pop_back();
      written += text + "\n";
    }
    const Finished whole = adaptband({}, scaled);
    const Finished decimal = adaptband({"--decimals", std::to_string(decimals)}, written);
    std::string expected;
    for (const std::string& line : linesOf(whole.out)) {
      expected += answerWithPoint(line, decimals) + "\n";
    }
    EXPECT_EQ(decimal.out, expected) << decimals;
    EXPECT_TRUE(decimal.exitedWith(0) && decimal.err.empty()) << decimal.describe();
  }
}

TEST(AdaptbandMonitor, SkippedDecimalLinesGetOneWordEach) {
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    std::string err;
  } cases[] = {
      {{},
       "37.25\n38.5\n40\n",
       "39 41\n",
       "adaptband: line 1: '37.25' is a decimal number; lines like it are skipped (--decimals D "
       "reads D digits after the point)\n"},
      {{"--decimals", "1"},
       "x\n1e400\n4.5\n",
       "4.4 4.6\n",
       "adaptband: line 2: '1e400' is out of range (beyond 64 bits in units of 10^-1); lines like "
       "it are skipped\n"
       "adaptband: 1 reading was refused (beyond 64 bits in units of 10^-1)\n"},
      {{"--decimals=2"},
       "92233720368547758.08\n1\n",
       "0.99 1.01\n",
       "adaptband: line 1: '92233720368547758.08' is out of range (beyond 64 bits in units of "
       "10^-2); lines like it are skipped\n"
       "adaptband: 1 reading was refused (beyond 64 bits in units of 10^-2)\n"},
      {{"--decimals", "18"},
       "-9.223372036854775808\n",
       "-9.223372036854775808 -9.223372036854775807\n",
       ""},
  };
  for (const auto& c : cases) {
    const Finished finished = adaptband(c.arguments, c.input);
    EXPECT_EQ(finished.out, c.out) << c.input;
    EXPECT_EQ(finished.err, c.err) << c.input;
    EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
  }
}

TEST(AdaptbandMonitor, BadMonitorOptionsAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--decimals", "19"}, "the decimals must be a whole number from 0 to 18, not '19'"},
      {{"--decimals", "1.5"}, "the decimals must be a whole number from 0 to 18, not '1.5'"},
      {{"--keyed", "--max-keys", "0"},
       "the most keys must be a whole number from 1 to 1073741824, not '0'"},
      {{"--max-keys", "5"}, "option '--max-keys' needs '--keyed'"},
      {{"--save-every", "5"}, "option '--save-every' needs '--state'"},
      {{"--state", "s", "--save-every", "0"},
       "the seconds between saves must be a number from 0.001 to 31536000 (a year), not '0'"},
      {{"--state="}, "the state file needs a name"},
  };
  for (const auto& c : cases) {
    const Finished finished = adaptband(c.arguments, "5\n");
    EXPECT_EQ(linesOf(finished.err).at(0), "adaptband: " + c.line);
    EXPECT_EQ(finished.out, "");
    EXPECT_TRUE(finished.exitedWith(2)) << finished.describe();
  }
}

// Each verdict is the number against the answer before it.
TEST(AdaptbandMonitor, CheckEndsEachAnswerWithTheVerdict) {
  std::string input;
  for (const long v : metric(5, 800)) input += std::to_string(v) + "\n";
  const std::vector<std::string> plain = linesOf(adaptband({}, input).out);
  const std::vector<std::string> numbers = linesOf(input);
  const Finished checked = adaptband({"--check"}, input);
  ASSERT_EQ(plain.size(), numbers.size());
  std::string expected;
  int outs = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    std::string verdict = "-";
    if (i > 0) {
      const std::size_t space = plain[i - 1].find(' ');
      const long y = std::stol(numbers[i]);
      const bool in = std::stol(plain[i - 1].substr(0, space)) <= y &&
                      y <= std::stol(plain[i - 1].substr(space + 1));
      verdict = in ? "in" : "out";
      outs += in ? 0 : 1;
    }
    expected += plain[i] + " " + verdict + "\n";
  }
  EXPECT_EQ(checked.out, expected);
  EXPECT_GT(outs, 0);  // both words are shown
  EXPECT_TRUE(checked.exitedWith(0) && checked.err.empty()) << checked.describe();
}

// Keys interleaved, with the rest of each line: per key, the answers of a
// run on that key's numbers alone.
struct KeyedInput {
  std::string text;
  std::map<std::string, std::string> alone;                // key: its numbers
  std::vector<std::pair<std::string, std::string>> order;  // key and rest, line by line
};

KeyedInput keyedInput(int keys, int lines, unsigned seed) {
  KeyedInput input;
  std::mt19937_64 random(seed);
  std::vector<std::vector<long>> series;
  for (int k = 0; k < keys; ++k) series.push_back(metric(seed + static_cast<unsigned>(k), lines));
  std::vector<std::size_t> next(static_cast<std::size_t>(keys));
  for (int i = 0; i < lines; ++i) {
    const std::size_t k = random() % static_cast<std::size_t>(keys);
    const std::string key = "servers.web" + std::to_string(k) + ".cpu";
    const std::string number = std::to_string(series[k][next[k]++]);
    const std::string rest = i % 3 == 0 ? "" : " " + std::to_string(1700000000 + i) + "\tx";
    input.text += key + (i % 5 == 0 ? "\t " : " ") + number + rest + "\n";
    input.alone[key] += number + "\n";
    input.order.emplace_back(key, rest);
  }
  return input;
}

std::string keyedExpected(const KeyedInput& input, const std::vector<std::string>& extra) {
  std::map<std::string, std::vector<std::string>> answers;
  for (const auto& [key, numbers] : input.alone) {
    answers[key] = linesOf(adaptband(extra, numbers).out);
  }
  std::map<std::string, std::size_t> used;
  std::string expected;
  for (const auto& [key, rest] : input.order) {
    expected += key + " " + answers[key].at(used[key]++) + rest + "\n";
  }
  return expected;
}

// A few keys, and enough that each line looks ahead at the next lines' keys.
TEST(AdaptbandMonitor, KeyedSeriesAnswerAsEachKeyAlone) {
  for (const int keys : {7, 600}) {
    const KeyedInput input = keyedInput(keys, 3000, 21);
    const Finished keyed = adaptband({"--keyed"}, input.text);
    EXPECT_EQ(keyed.out, keyedExpected(input, {})) << keys;
    EXPECT_TRUE(keyed.exitedWith(0) && keyed.err.empty()) << keyed.describe();
  }
}

TEST(AdaptbandMonitor, KeyedBadLinesAreNamedOnceAndChangeNothing) {
  const std::string longKey(256, 'k');
  const std::string longestKey(255, 'k');
  const Finished finished =
      adaptband({"--keyed", "--decimals", "1"}, "a 1\n" + longKey + " 5\nb\nb x\n\na 1e99\n" +
                                                    longKey + " 6\nb\na 2\n" + longestKey + " 7\n");
  const std::vector<std::string> aAlone = linesOf(adaptband({"--decimals", "1"}, "1\n2\n").out);
  ASSERT_EQ(aAlone.size(), 2u);
  EXPECT_EQ(finished.out, "a " + aAlone[0] + "\na " + aAlone[1] + "\n" + longestKey + " 6.9 7.1\n");
  EXPECT_EQ(finished.err,
            "adaptband: line 2: a key longer than 255 bytes; lines like it are skipped\n"
            "adaptband: line 3: no number after the key; lines like it are skipped\n"
            "adaptband: line 4: 'b x' is not a number; lines like it are skipped\n"
            "adaptband: line 6: 'a 1e99' is out of range (beyond 64 bits in units of 10^-1); "
            "lines like it are skipped\n"
            "adaptband: 1 reading was refused (beyond 64 bits in units of 10^-1)\n");
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
}

TEST(AdaptbandMonitor, BeyondTheMostKeysTheLeastRecentlySeenIsForgotten) {
  const Finished finished =
      adaptband({"--keyed", "--max-keys", "2", "--check"}, "a 10\nb 20\na 11\nc 30\nb 21\na 12\n");
  // c forgets b (a was seen after it); b then forgets a, which is new again.
  EXPECT_EQ(linesOf(finished.out).at(4), "b 20 22 -");
  EXPECT_EQ(linesOf(finished.out).at(5), "a 11 13 -");
  EXPECT_EQ(finished.err,
            "adaptband: line 4: more than 2 keys; the least recently seen are forgotten from "
            "here on (--max-keys N keeps more)\n"
            "adaptband: 3 keys forgotten in all, each the least recently seen (--max-keys 2)\n");
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
}

class StateFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/adaptband_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder_ = pattern;
    state_ = folder_ + "/state";
  }
  void TearDown() override {
    (void)unlink(state_.c_str());
    (void)unlink((state_ + ".tmp").c_str());
    // What GNU parallel keeps in its home, the folder, goes too.
    Launch remove("/bin/rm");
    remove.arguments = {"-rf", folder_};
    (void)testing_child::run(remove, "");
  }
  std::string bytes() const {
    std::ifstream in(state_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& text) const {
    std::ofstream out(state_, std::ios::binary | std::ios::trunc);
    out << text;
  }

  std::string folder_;
  std::string state_;
};

// A stream cut at several points, each part a run from the state the
// last left: the answers of one unbroken run.
TEST_F(StateFolder, ResumedRunsAnswerAsAnUnbrokenOne) {
  std::string single;
  std::string whole;
  for (const long v : metric(9, 1500)) {
    single += withPoint(v, 2) + "\n";
    whole += std::to_string(v) + "\n";
  }
  const KeyedInput keyed = keyedInput(5, 1500, 33);
  const struct {
    std::vector<std::string> arguments;
    std::string input;
  } cases[] = {
      {{"--decimals", "2", "--check"}, single},
      {{"-c", "0.8", "--center", "seasonal"}, whole},
      {{"--keyed", "--check"}, keyed.text},
      {{"--keyed", "--max-keys", "3"}, keyed.text},
  };
  for (const auto& c : cases) {
    const Finished unbroken = adaptband(c.arguments, c.input);
    const std::vector<std::string> lines = linesOf(c.input);
    for (const std::vector<std::size_t>& cuts :
         {std::vector<std::size_t>{1}, {0, 2, 3, 400}, {37, 38, 399, 1000, 1499}}) {
      (void)unlink(state_.c_str());
      std::vector<std::string> arguments = c.arguments;
      arguments.push_back("--state=" + state_);
      std::string out;
      std::string err;
      std::size_t from = 0;
      for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = std::min(i < cuts.size() ? cuts[i] : lines.size(), lines.size());
        const std::vector<std::string> part(lines.begin() + static_cast<long>(std::min(from, to)),
                                            lines.begin() + static_cast<long>(to));
        const Finished run = adaptband(arguments, joined(part));
        ASSERT_TRUE(run.exitedWith(0)) << run.describe();
        out += run.out;
        err += run.err;
        from = to;
      }
      EXPECT_EQ(out, unbroken.out) << c.arguments.at(0) << " cut " << cuts.size();
      if (c.arguments.at(1) != "--max-keys") {
        EXPECT_EQ(err, unbroken.err);
      }
    }
  }
}

TEST_F(StateFolder, TermInterruptAndHangUpSaveTheStateAndEndTheRun) {
  std::string input;
  for (const long v : metric(4, 400)) input += std::to_string(v) + "\n";
  const std::vector<std::string> lines = linesOf(input);
  const std::string unbroken = adaptband({"--check"}, input).out;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    (void)unlink(state_.c_str());
    Launch launch(programs::adaptband.path);
    launch.arguments = {"--check", "--state", state_};
    testing_child::Child child = testing_child::start(launch);
    // Half the stream, the answer to its last line read back, then the
    // signal while the program waits for more.
    std::string answered;
    for (std::size_t i = 0; i < 200; ++i) {
      ASSERT_TRUE(testing_child::writeText(child.in, lines[i] + "\n"));
      answered += testing_child::readLine(child.out);
    }
    ASSERT_EQ(kill(child.pid, signalNumber), 0);
    const Finished first = testing_child::finish(child);
    EXPECT_TRUE(first.killedBy(signalNumber)) << first.describe();
    EXPECT_EQ(first.out, "");
    const Finished rest =
        adaptband({"--check", "--state", state_}, joined({lines.begin() + 200, lines.end()}));
    EXPECT_EQ(answered + rest.out, unbroken) << signalNumber;
  }
}

TEST_F(StateFolder, CutStateFilesAreRefusedAndLeftAlone) {
  std::string input;
  for (const long v : metric(2, 50)) input += std::to_string(v) + "\n";
  ASSERT_TRUE(adaptband({"--state", state_}, input).exitedWith(0));
  const std::string saved = bytes();
  ASSERT_GT(saved.size(), 3000u);
  // Every cut through the header and the first of the body, then every
  // 37th byte (the unit test of the state file cuts at every byte).
  for (std::size_t cut = 0; cut < saved.size(); cut += cut < 128 ? 1 : 37) {
    put(saved.substr(0, cut));
    const Finished finished = adaptband({"--state", state_}, "5\n");
    ASSERT_TRUE(finished.exitedWith(2)) << cut << finished.describe();
    ASSERT_EQ(finished.out, "");
    ASSERT_EQ(linesOf(finished.err).size(), 1u) << finished.err;
    ASSERT_EQ(bytes(), saved.substr(0, cut)) << cut;
  }
  put(saved);
  EXPECT_TRUE(adaptband({"--state", state_}, "5\n").exitedWith(0));
}

TEST_F(StateFolder, StatesOfAnotherKindOptionsOrVersionAreRefused) {
  ASSERT_TRUE(adaptband({"--keyed", "--season", "24", "--state", state_}, "a 1\n").exitedWith(0));
  const std::string saved = bytes();
  const std::string ours = "coverage 0.9, center auto, decimals none, seasons 24:12";
  const struct {
    std::vector<std::string> arguments;
    std::string why;
  } cases[] = {
      {{"--season", "24"}, "holds keyed series (--keyed), not a single series (no --keyed)"},
      {{"--keyed", "--season", "24", "-c", "0.95"},
       "was saved with " + ours + ", not coverage 0.95, center auto, decimals none, seasons 24:12"},
      {{"--keyed", "--season", "24", "--decimals", "2"},
       "was saved with " + ours + ", not coverage 0.9, center auto, decimals 2, seasons 24:12"},
      {{"--keyed", "--season", "24", "--center", "holt"},
       "was saved with " + ours + ", not coverage 0.9, center holt, decimals none, seasons 24:12"},
      {{"--keyed"},
       "was saved with " + ours + ", not coverage 0.9, center auto, decimals none, seasons none"},
      {{"--keyed", "--season", "12"},
       "was saved with " + ours + ", not coverage 0.9, center auto, decimals none, seasons 12:6"},
      {{"--keyed", "--season", "24:3"},
       "was saved with " + ours + ", not coverage 0.9, center auto, decimals none, seasons 24:3"},
      {{"--keyed", "--season", "24,168"},
       "was saved with " + ours +
           ", not coverage 0.9, center auto, decimals none, seasons 24:12,168:36"},
      {{"--keyed", "--season", "24.5"},
       "was saved with " + ours +
           ", not coverage 0.9, center auto, decimals none, seasons 24.5:12"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--state=" + state_);
    const Finished finished = adaptband(arguments, "a 5\n");
    EXPECT_EQ(finished.err, "adaptband: state file " + state_ + " " + c.why + "; left as it is\n");
    EXPECT_TRUE(finished.exitedWith(2) && finished.out.empty()) << finished.describe();
    EXPECT_EQ(bytes(), saved);
  }
  // The version, a 4-byte word after the 8 bytes of the magic: a state of
  // the first format (no seasons in its header) and one from a newer build.
  for (const char version : {'\x01', '\x04'}) {
    std::string other = saved;
    other[8] = version;
    put(other);
    const Finished finished = adaptband({"--keyed", "--season", "24", "--state", state_}, "a 5\n");
    EXPECT_EQ(finished.err,
              "adaptband: state file " + state_ + " was saved by " +
                  (version == 1 ? "an older adaptband (state version 1), whose states this one "
                                  "does not read (versions 2 to 3)"
                                : "a newer adaptband (state version 4)") +
                  "; left as it is\n");
    EXPECT_TRUE(finished.exitedWith(2) && finished.out.empty()) << finished.describe();
    EXPECT_EQ(bytes(), other);
  }
  put(saved);
  EXPECT_TRUE(adaptband({"--keyed", "--season", "24", "--state", state_}, "a 5\n").exitedWith(0));
}

// A state damaged inside a series before its checksum was taken (a faulty
// disk under a tool that sums what it reads, or a file made by hand): the
// checksum holds, the series is no state a run leaves. Refused with one
// line and status 2, nothing answered, the file as it was; the file as
// saved still resumes.
TEST_F(StateFolder, ASeriesDamagedUnderItsChecksumIsRefused) {
  adaptband::Series series;
  const auto placeOf = [&series](const void* field) {
    return static_cast<std::size_t>(static_cast<const char*>(field) -
                                    reinterpret_cast<const char*>(&series));
  };
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::size_t at;  // of the byte damaged, from the first series' start
    unsigned char byte;
    std::string why;
  } cases[] = {
      {{}, "5\n7\n9\n", placeOf(&series.answeredOnce), 2, ""},
      {{"--season", "24"}, "5\n7\n9\n", placeOf(&series.predictor.season.seasonsKnown), 0, ""},
      // The key, its length before it: the series comes after the key.
      {{"--keyed", "--center", "holt"},
       "k1 5\nk1 6\n",
       4 + 2 + placeOf(&series.predictor.season.found.finder.numberAt),
       0x7f,
       " (key \"k1\")"},
  };
  for (const auto& c : cases) {
    (void)unlink(state_.c_str());
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--state=" + state_);
    ASSERT_TRUE(adaptband(arguments, c.input).exitedWith(0));
    const std::string saved = bytes();
    std::string damaged = saved;
    damaged.at(adaptband::kStateHeaderSize + c.at) = static_cast<char>(c.byte);
    ASSERT_NE(damaged, saved);
    const std::uint64_t sum = adaptband::stateChecksum(
        reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size());
    std::memcpy(&damaged[adaptband::kStateHeaderSize - 8], &sum, 8);
    put(damaged);
    const Finished finished = adaptband(arguments, c.input);
    EXPECT_EQ(finished.err, "adaptband: state file " + state_ +
                                " holds a series that this adaptband cannot have written" + c.why +
                                "; left as it is\n");
    EXPECT_TRUE(finished.exitedWith(2) && finished.out.empty()) << finished.describe();
    EXPECT_EQ(bytes(), damaged);
    put(saved);
    EXPECT_TRUE(adaptband(arguments, c.input).exitedWith(0));
  }
}

// Each key's answers in text, the key's lines in their order.
std::map<std::string, std::string> answersByKey(const std::string& text) {
  std::map<std::string, std::string> answers;
  for (const std::string& line : linesOf(text)) {
    answers[line.substr(0, line.find(' '))] += line + "\n";
  }
  return answers;
}

const char* const kParallel = "/usr/bin/parallel";

// GNU parallel with home a folder of the test's (it keeps files there).
Finished parallel(std::vector<std::string> arguments, const std::string& input,
                  const std::string& home) {
  Launch launch(kParallel);
  launch.arguments = {"--will-cite"};
  launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
  launch.environment = {"PATH=/usr/bin:/bin", "HOME=" + home};
  return testing_child::run(launch, input);
}

// Keys are independent: sharded by key over processes, each key's answers
// are those of one process. GNU parallel's --shard spreads its input over
// its sharders in blocks of 100 KB, so a key's lines keep their order
// within the first block only: the stream here is shorter.
TEST_F(StateFolder, ShardedByKeyWithGnuParallelAnswersAsOneProcess) {
  if (access(kParallel, X_OK) != 0) GTEST_SKIP() << "GNU parallel is not installed";
  const KeyedInput input = keyedInput(20, 2500, 55);
  ASSERT_LT(input.text.size(), 100000u);
  const Finished one = adaptband({"--keyed", "--check"}, input.text);
  const Finished sharded = parallel({"--pipe", "--shard", "1", "--colsep", "\\s+", "-j", "4",
                                     programs::adaptband.path, "--keyed", "--check"},
                                    input.text, folder_);
  ASSERT_TRUE(sharded.exitedWith(0)) << sharded.describe();
  EXPECT_EQ(answersByKey(sharded.out), answersByKey(one.out));
  EXPECT_EQ(linesOf(sharded.out).size(), linesOf(one.out).size());
}

// A log partitioned by key (as topic partitions keyed by series are), one
// process a partition, each with its own state: the answers of one process
// over the whole stream, however long.
TEST_F(StateFolder, PartitionsByKeyRunInParallelAsOneProcess) {
  if (access(kParallel, X_OK) != 0) GTEST_SKIP() << "GNU parallel is not installed";
  const KeyedInput input = keyedInput(12, 8000, 77);
  const Finished one = adaptband({"--keyed"}, input.text);
  constexpr int kPartitions = 3;
  std::vector<std::string> parts(kPartitions);
  for (const std::string& line : linesOf(input.text)) {
    const std::size_t keyLength = line.find_first_of(" \t");
    parts[std::hash<std::string>{}(line.substr(0, keyLength)) % kPartitions] += line + "\n";
  }
  std::vector<std::string> arguments = {"-j", std::to_string(kPartitions),
                                        programs::adaptband.path + " --keyed --state " + folder_ +
                                            "/state.{} < " + folder_ + "/part.{}",
                                        ":::"};
  for (int p = 0; p < kPartitions; ++p) {
    std::ofstream(folder_ + "/part." + std::to_string(p), std::ios::binary)
        << parts[static_cast<std::size_t>(p)];
    arguments.push_back(std::to_string(p));
  }
  const Finished partitioned = parallel(arguments, "", folder_);
  ASSERT_TRUE(partitioned.exitedWith(0)) << partitioned.describe();
  EXPECT_EQ(answersByKey(partitioned.out), answersByKey(one.out));
  for (int p = 0; p < kPartitions; ++p) {
    EXPECT_EQ(unlink((folder_ + "/part." + std::to_string(p)).c_str()), 0);
    EXPECT_EQ(unlink((folder_ + "/state." + std::to_string(p)).c_str()), 0);
  }
}

// Two runs over the same numbers save the same bytes: no byte of padding
// left unwritten (it would hold parts of addresses, which differ by run).
TEST_F(StateFolder, TheSameNumbersSaveTheSameBytes) {
  const KeyedInput keyed = keyedInput(8, 3000, 400);
  std::string single;
  for (const long v : metric(6, 2000)) single += std::to_string(v) + "\n";
  const struct {
    std::vector<std::string> arguments;
    std::string input;
  } cases[] = {
      {{}, single},
      {{"--season", "24"}, single},
      {{"--keyed"}, keyed.text},
  };
  for (const auto& c : cases) {
    std::string saved[2];
    for (std::string& bytesSaved : saved) {
      (void)unlink(state_.c_str());
      std::vector<std::string> arguments = c.arguments;
      arguments.push_back("--state=" + state_);
      ASSERT_TRUE(adaptband(arguments, c.input).exitedWith(0));
      bytesSaved = bytes();
    }
    EXPECT_EQ(saved[0].size(), saved[1].size());
    EXPECT_TRUE(saved[0] == saved[1]) << (c.arguments.empty() ? "single" : c.arguments[0]);
  }
}

// One process a state: a second on the same file is refused at once, with
// one line and status 2, before it reads; once the first is gone, killed
// or not, the state is free.
TEST_F(StateFolder, ASecondProcessOnTheSameStateIsRefused) {
  Launch launch(programs::adaptband.path);
  launch.arguments = {"--state", state_};
  testing_child::Child first = testing_child::start(launch);
  ASSERT_TRUE(testing_child::writeText(first.in, "5\n"));
  ASSERT_NE(testing_child::readLine(first.out), "");
  const Finished second = adaptband({"--state", state_}, "7\n");
  EXPECT_TRUE(second.exitedWith(2)) << second.describe();
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "adaptband: state file " + state_ +
                            " is in use by another process (which holds " + state_ + ".lock)\n");
  ASSERT_EQ(kill(first.pid, SIGKILL), 0);
  EXPECT_TRUE(testing_child::finish(first).killedBy(SIGKILL));
  const Finished third = adaptband({"--state", state_}, "7\n");
  EXPECT_TRUE(third.exitedWith(0)) << third.describe();
}

// What cannot be a state, or where none could be saved, is refused before
// any line is read: one line, status 2, nothing followed or waited on.
TEST_F(StateFolder, UnsavableOrStrangeStatesAreRefusedAtTheStart) {
  const std::string victim = folder_ + "/victim";
  std::ofstream(victim) << "keep\n";
  const std::string link = folder_ + "/link";
  ASSERT_EQ(symlink("victim", link.c_str()), 0);
  const std::string fifo = folder_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string tooLong = folder_ + "/" + std::string(248, 'n');
  const struct {
    std::string path;
    std::string err;
  } cases[] = {
      {folder_ + "/missing/state", "cannot lock the state file " + folder_ +
                                       "/missing/state: cannot open " + folder_ +
                                       "/missing/state.lock: No such file or directory"},
      {tooLong, "cannot create " + tooLong + ".tmp."},
      {link, "cannot save the state to " + link + ": it is a symbolic link"},
      {fifo, "cannot save the state to " + fifo + ": it is not a regular file"},
  };
  for (const auto& c : cases) {
    const Finished finished = adaptband({"--state", c.path}, "5\n6\n");
    EXPECT_TRUE(finished.exitedWith(2)) << c.path << finished.describe();
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err.rfind("adaptband: " + c.err, 0), 0u) << finished.err;
    EXPECT_EQ(linesOf(finished.err).size(), 1u) << finished.err;
  }
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A save keeps the file's mode; a planted FILE.tmp is left alone.
TEST_F(StateFolder, ASaveKeepsTheModeAndLeavesFileTmpAlone) {
  ASSERT_TRUE(adaptband({"--state", state_}, "5\n").exitedWith(0));
  ASSERT_EQ(chmod(state_.c_str(), 0600), 0);
  const std::string victim = folder_ + "/victim";
  std::ofstream(victim) << "keep\n";
  ASSERT_EQ(symlink("victim", (state_ + ".tmp").c_str()), 0);
  ASSERT_TRUE(adaptband({"--state", state_}, "6\n").exitedWith(0));
  struct stat status {};
  ASSERT_EQ(lstat(state_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
}

// Periodic saves that fail are told once, and once more when one works
// again; every line is still answered.
TEST_F(StateFolder, AFailingPeriodicSaveIsToldOnce) {
  Launch launch(programs::adaptband.path);
  launch.arguments = {"--state", state_, "--save-every", "0.001"};
  testing_child::Child child = testing_child::start(launch);
  ASSERT_TRUE(testing_child::writeText(child.in, "5\n"));
  ASSERT_NE(testing_child::readLine(child.out), "");
  // A folder where the state was: no save can replace it.
  for (int i = 0; i < 200 && access(state_.c_str(), F_OK) != 0; ++i) usleep(10000);
  ASSERT_EQ(unlink(state_.c_str()), 0);
  ASSERT_EQ(mkdir(state_.c_str(), 0700), 0);
  std::string answered;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(testing_child::writeText(child.in, std::to_string(i) + "\n"));
    answered += testing_child::readLine(child.out);
    usleep(5000);
  }
  ASSERT_EQ(rmdir(state_.c_str()), 0);
  ASSERT_TRUE(testing_child::writeText(child.in, "7\n"));
  answered += testing_child::readLine(child.out);
  for (int i = 0; i < 200 && access(state_.c_str(), F_OK) != 0; ++i) usleep(10000);
  const Finished finished = testing_child::finish(child);
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
  EXPECT_EQ(linesOf(answered).size(), 31u);
  EXPECT_EQ(finished.err, "adaptband: cannot save the state to " + state_ +
                              ": it is not a regular file (the run goes on; the next saves try "
                              "again, told once they work)\n"
                              "adaptband: the state is saved to " +
                              state_ + " again\n");
}

}  // namespace
