// adaptband's records for a store, run through real pipes: readings rounded
// to the decimals, the Graphite and Influx records against the plain
// answers (each reading's band is the answer before it for its key), the
// line protocol read, the stale records and the Prometheus file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/programs.h"
#include "tests/scratch_files.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

// Runs the program to its end on input given whole, with the output, the error text and the exit
// status in the result. A test that must act between two lines uses start and finish of
// testing_child instead.
Finished adaptband(std::vector<std::string> arguments, const std::string& input) {
  Launch launch(programs::adaptband.path);
  launch.arguments = std::move(arguments);
  return testing_child::run(launch, input);
}

// Splits at any run of white space, so an empty line gives no words; callers check the count
// before they index where a record's shape is itself under test.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A newline at the end adds no empty last line, so the number of lines can be compared with the
// number of readings.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keyed Graphite lines over three keys, with decimals beyond 2 and an
// exponent form now and then.
std::string graphiteInput() {
  std::string text;
  // The three keys share a time within a round, and rounds are 10 seconds apart: 60 rounds give
  // 180 lines, with each key's own times rising.
  for (int t = 0; t < 60; ++t) {
    const long time = 1700000000 + 10L * t;
    for (int k = 0; k < 3; ++k) {
      // The remainder is an int and is taken before the division by 7.0, so the readings scatter
      // without a random source and are the same in every run. For t = 1 and k = 0, 7919 % 97 is
      // 62, and 50 + 62 / 7.0 is about 58.857.
      const double value = 50 + 10 * k + (t * 7919 + k * 104729) % 97 / 7.0;
      std::ostringstream line;
      // The precision means 12 significant digits for the first two keys, but 6 digits after the
      // point once std::scientific is set for the third: 58.8571428571 against 7.500000e+01.
      line.precision(k == 2 ? 6 : 12);
      if (k == 2) line << std::scientific;
      line << "web0" << k << ".cpu " << value << " " << time << "\n";
      text += line.str();
    }
  }
  return text;
}

TEST(AdaptbandRecords, DigitsBeyondTheDecimalsAreRoundedHalfToEven) {
  // Only 4.25 and 4.75 lose a digit: they lie halfway and go to the even neighbours 4.2 and 4.8.
  // 4.5 and 1.5e1 fit one decimal as they are, so the count of rounded readings is 2, and nan and
  // -inf make the 2 missing ones.
  const Finished rounded = adaptband({"--decimals", "1"}, "4.25\n4.5\n4.75\n1.5e1\nnan\n-inf\n");
  const Finished exact = adaptband({"--decimals", "1"}, "4.2\n4.5\n4.8\n15\n");
  EXPECT_TRUE(rounded.exitedWith(0)) << rounded.describe();
  // Equal output shows that a rounded reading moves the band just as the rounded number typed in
  // would, and that a skipped one leaves no trace in the bands.
  EXPECT_EQ(rounded.out, exact.out);
  EXPECT_EQ(linesOf(rounded.out).size(), 4u);
  EXPECT_EQ(rounded.err,
            "adaptband: 2 readings were rounded to 1 decimals (half to even), 2 missing readings "
            "(nan or inf) were skipped\n");
  // Without --decimals whole numbers are read as before, nan counted.
  const Finished whole = adaptband({}, "5\nNaN\n6\n");
  EXPECT_EQ(whole.out, adaptband({}, "5\n6\n").out);
  EXPECT_EQ(whole.err, "adaptband: 1 missing reading (nan or inf) was skipped\n");
}

TEST(AdaptbandRecords, GraphiteAndInfluxRecordsCarryTheBandEachReadingMet) {
  const std::string input = graphiteInput();
  // The plain run serves as the reference for both record formats. It needs --check, since the
  // verdicts in the records are compared with its fifth word.
  const Finished plain = adaptband({"--keyed", "--decimals", "2", "--check"}, input);
  const Finished graphite =
      adaptband({"--keyed", "--decimals", "2", "--format", "graphite", "--next-band"}, input);
  const Finished influx =
      adaptband({"--keyed", "--decimals", "2", "--format=influx", "--next-band"}, input);
  ASSERT_TRUE(plain.exitedWith(0) && graphite.exitedWith(0) && influx.exitedWith(0))
      << graphite.describe() << influx.describe();
  // The records expected from the plain answers: the band a key answered
  // before is the band its next reading is checked against.
  std::map<std::string, std::vector<std::string>> previous;
  std::string expectedGraphite;
  std::string expectedInflux;
  const std::vector<std::string> inputLines = linesOf(input);
  const std::vector<std::string> answers = linesOf(plain.out);
  // One answer for each input line is what lets the loops below pair answers, and later Influx
  // records, by index.
  ASSERT_EQ(answers.size(), inputLines.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::vector<std::string> a = wordsOf(answers[i]);  // key lower upper time verdict
    ASSERT_EQ(a.size(), 5u) << answers[i];
    const std::string& key = a[0];
    const std::string& time = a[3];
    // A key's first reading has no earlier band to be checked against, so it gives just the two
    // next_ lines; a later reading gives five. With 3 keys and 180 readings that makes 3 * 2 + 177
    // * 5 = 891 Graphite lines.
    if (previous.count(key) != 0) {
      const std::vector<std::string>& p = previous[key];
      const std::string out = a[4] == "out" ? "1" : "0";
      expectedGraphite += key + ".lower " + p[1] + " " + time + "\n" + key + ".upper " + p[2] +
                          " " + time + "\n" + key + ".out " + out + " " + time + "\n";
    }
    expectedGraphite += key + ".next_lower " + a[1] + " " + time + "\n" + key + ".next_upper " +
                        a[2] + " " + time + "\n";
    // This must come after the expected lines are built: stored earlier, the reading would be
    // compared with the band it produced itself, not the one it met.
    previous[key] = a;
  }
  EXPECT_EQ(graphite.out, expectedGraphite);
  // The notes on standard error, such as the count of rounded readings, must not depend on the
  // output format.
  EXPECT_EQ(graphite.err, plain.err);
  // The Influx records: the same bands and verdicts, at nanoseconds.
  const std::vector<std::string> influxLines = linesOf(influx.out);
  ASSERT_EQ(influxLines.size(), answers.size());
  // Without this the first reading of a key would find the last band of the loop above and wrongly
  // expect lower, upper and out fields.
  previous.clear();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::vector<std::string> a = wordsOf(answers[i]);
    const std::vector<std::string> r = wordsOf(influxLines[i]);
    // The three words are the measurement with its key tag, the fields joined by commas, and the
    // time.
    ASSERT_EQ(r.size(), 3u) << influxLines[i];
    EXPECT_EQ(r[0], "adaptband,key=" + a[0]);
    // Nine zeros turn seconds into nanoseconds as text, which works because the input's times are
    // whole seconds.
    EXPECT_EQ(r[2], a[3] + "000000000");
    std::string fields;
    // The value field is copied from the record, so the comparison below covers the fields after
    // it: lower, upper and out when the key had a band, then next_lower and next_upper.
    const std::string value = r[1].substr(0, r[1].find(','));
    if (previous.count(a[0]) != 0) {
      const std::vector<std::string>& p = previous[a[0]];
      fields = ",lower=" + p[1] + ",upper=" + p[2] + (a[4] == "out" ? ",out=1i" : ",out=0i");
    }
    EXPECT_EQ(r[1], value + fields + ",next_lower=" + a[1] + ",next_upper=" + a[2]);
    previous[a[0]] = a;
  }
}

TEST(AdaptbandRecords, TheLineProtocolIsReadAFieldASeries) {
  const std::string input =
      "# a comment\n"
      "cpu,host=a usage=1.5,idle=98i,state=\"ok\" 1700000000000000000\n"
      "cpu,host=a usage=2.25,idle=97i 1700000010000000000\n"
      "\n"
      "not protocol\n"
      "cpu,host=a usage=9.5,idle=80i 1700000020000000000\n";
  const Finished run = adaptband({"--input", "influx", "--decimals", "1", "--check"}, input);
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  // Each field is compared with a separate run over its numbers alone, which shows that two series
  // from one line do not affect each other. 2.25 is entered as 2.2, its value after rounding half
  // to even, the one rounding reported below.
  const std::vector<std::string> usage =
      linesOf(adaptband({"--decimals", "1", "--check"}, "1.5\n2.2\n9.5\n").out);
  const std::vector<std::string> idle =
      linesOf(adaptband({"--decimals", "1", "--check"}, "98\n97\n80\n").out);
  ASSERT_EQ(usage.size(), 3u);
  ASSERT_EQ(idle.size(), 3u);
  std::string expected;
  for (std::size_t t = 0; t < 3; ++t) {
    // Answers follow the order of the fields within a line, and a series is named by the
    // measurement, its tags and then the field.
    expected += "cpu,host=a usage " + usage[t] + "\ncpu,host=a idle " + idle[t] + "\n";
  }
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err,
            "adaptband: line 5: not a line of InfluxDB's line protocol; lines like it are "
            "skipped\n"
            "adaptband: 1 reading was rounded to 1 decimals (half to even)\n");
  const Finished records =
      adaptband({"--input=influx", "--format=influx", "--decimals", "1"}, input);
  // Two records come from each good line, so index 3 is the idle field of the second one, 97 at
  // 1700000010. Its band is the answer to 98, idle[0], while its verdict stands in idle[1].
  // Without --next-band no next_ fields follow.
  EXPECT_EQ(
      linesOf(records.out)[3], "cpu_band,host=a,field=idle value=97.0," +
                                   [&] {
                                     const std::vector<std::string> b = wordsOf(idle[0]);
                                     return "lower=" + b[0] + ",upper=" + b[1];
                                   }() +
                                   "," + (wordsOf(idle[1])[2] == "out" ? "out=1i" : "out=0i") +
                                   " 1700000010000000000");
}

TEST(AdaptbandRecords, AKeyGoneQuietGetsOneStaleRecord) {
  // The gaps sit on both sides of the limit of 40: a goes from 110 to 150, exactly 40, and is not
  // stale, while b at 150 has been quiet for 50. The line at 160 gives no second record for b,
  // which is still quiet then.
  const std::string input =
      "a 1 100\nb 5 100\na 2 110\na 3 150\na 4 160\nb 6 170\na 5 200\na 6 400\n";
  const Finished run = adaptband({"--keyed", "--stale-after", "40"}, input);
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  std::vector<std::string> kinds;
  for (const std::string& line : linesOf(run.out)) {
    const std::vector<std::string> w = wordsOf(line);
    // A stale record is told from an answer by its last word, so the list keeps the order in which
    // the two kinds are mixed.
    kinds.push_back(w[0] + (w.back() == "stale" ? " stale" : ""));
  }
  // b, last seen at 100, is quiet at 150; a, seen at 200, at 400; b comes
  // back at 170 and is quiet again by 400.
  EXPECT_EQ(kinds, (std::vector<std::string>{"a", "b", "a", "b stale", "a", "a", "b", "a",
                                             "b stale", "a stale", "a"}));
  const Finished graphite =
      adaptband({"--keyed", "--stale-after", "40", "--format", "graphite"}, input);
  // A stale record carries the time of the line that revealed the silence, 150, and not the time
  // at which b was last seen, 100.
  EXPECT_NE(graphite.out.find("b.stale 1 150\n"), std::string::npos) << graphite.out;
  EXPECT_NE(graphite.out.find("a.stale 1 400\n"), std::string::npos) << graphite.out;
  // Lines without a time take the wall clock, and say so once.
  const Finished clock = adaptband({"--keyed", "--stale-after", "3600"}, "a 1\na 2\n");
  EXPECT_EQ(clock.err,
            "adaptband: line 1: no time after the reading; the wall clock stands for the time "
            "of lines like it\n");
}

TEST(AdaptbandRecords, ThePrometheusFileHoldsEveryKey) {
  const std::string path = scratch_files::pathFor("adaptband_records.", ".prom");
  (void)::unlink(path.c_str());
  // Two readings for web01.cpu give it a band it met and a next one; web02 has a single reading,
  // at a fractional time that must come out with nine decimals.
  const Finished run = adaptband({"--keyed", "--decimals", "2", "--check", "--prometheus", path},
                                 "web01.cpu 90 1700000000\nweb01.cpu 95 1700000060\n"
                                 "web02 7 1700000060.5\n");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  // The answers are those of a run without the file.
  EXPECT_EQ(run.out, adaptband({"--keyed", "--decimals", "2", "--check"},
                               "web01.cpu 90 1700000000\nweb01.cpu 95 1700000060\n"
                               "web02 7 1700000060.5\n")
                         .out);
  const std::vector<std::string> answers = linesOf(run.out);
  ASSERT_EQ(answers.size(), 3u);
  const std::vector<std::string> first = wordsOf(answers[0]);
  const std::vector<std::string> second = wordsOf(answers[1]);
  const std::string text = scratch_files::slurp(path);
  // The lower and upper samples are the band the latest reading met, which is the first answer,
  // while next_lower comes from the second. The first reading met no band and cannot be out, so
  // the total is 1 or 0 by the second verdict alone.
  for (const std::string& sample : std::vector<std::string>{
           "adaptband_reading{key=\"web01.cpu\"} 95.00\n",
           "adaptband_reading{key=\"web02\"} 7.00\n",
           std::string("adaptband_lower{key=\"web01.cpu\"} ") + first[1] + "\n",
           std::string("adaptband_upper{key=\"web01.cpu\"} ") + first[2] + "\n",
           std::string("adaptband_next_lower{key=\"web01.cpu\"} ") + second[1] + "\n",
           std::string("adaptband_outs_total{key=\"web01.cpu\"} ") +
               (second[4] == "out" ? "1" : "0") + "\n",
           std::string("adaptband_last_seen_seconds{key=\"web02\"} 1700000060.500000000\n"),
           std::string("# TYPE adaptband_outs_total counter\n"),
       }) {
    EXPECT_NE(text.find(sample), std::string::npos) << sample << "in\n" << text;
  }
  EXPECT_EQ(text.find("adaptband_lower{key=\"web02\"}"), std::string::npos)
      << "a key's first reading met no band";
  // The unlink is checked because the file has to remain after the run has ended.
  EXPECT_EQ(::unlink(path.c_str()), 0);
  // A link, or a folder that does not exist, is refused before anything is read.
  const std::string link = scratch_files::pathFor("adaptband_records.", ".link.prom");
  (void)::unlink(link.c_str());
  // The link points to a target that could be written, so the refusal comes from the path being a
  // link and not from a failed open.
  ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
  const Finished refused = adaptband({"--keyed", "--prometheus", link}, "a 1\n");
  EXPECT_TRUE(refused.exitedWith(2)) << refused.describe();
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "adaptband: cannot write " + link + ": it is a symbolic link\n");
  (void)::unlink(link.c_str());
}

TEST(AdaptbandRecords, ThePrometheusFileIsReplacedWhileLinesComeNoOftenerThanAsked) {
  const std::string path = scratch_files::pathFor("adaptband_records.", ".prom");
  (void)::unlink(path.c_str());
  // Runs three lines at the given interval and returns the file as it stood after the third
  // answer, while the input was still open. Both calls share the path, so the second starts with
  // the file the first one left.
  const auto run = [&](const char* every) {
    Launch launch(programs::adaptband.path);
    launch.arguments = {"--keyed", "--prometheus", path, "--prometheus-every", every};
    testing_child::Child child = testing_child::start(launch);
    // Each answer read back before the next line: the lines come apart in time.
    std::string seen;
    // The three lines carry the same time, 100, so the interval has to be measured by a clock and
    // not by the readings. The pause of 20 ms is well over the 1 ms asked for in the first call.
    for (const char* line : {"a 1 100\n", "b 2 100\n", "c 3 100\n"}) {
      EXPECT_TRUE(testing_child::writeText(child.in, line));
      EXPECT_NE(testing_child::readLine(child.out), "");
      ::usleep(20000);
      seen = scratch_files::slurp(path);
    }
    // Finishing ends the input, which brings a last write whatever the interval; the check for c
    // after the hourly run relies on it.
    const Finished finished = testing_child::finish(child);
    EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
    return seen;  // the file before the end of input
  };
  // Every millisecond: the third line finds the first two written.
  EXPECT_NE(run("0.001").find("adaptband_reading{key=\"b\"} 2\n"), std::string::npos);
  // Every hour: only the first exposition, with no keys, before the end.
  EXPECT_EQ(run("3600").find("adaptband_reading{"), std::string::npos);
  // The hourly run showed no readings before its end, so c cannot be left over from the first run:
  // it was written when the input ended.
  EXPECT_NE(scratch_files::slurp(path).find("adaptband_reading{key=\"c\"} 3\n"), std::string::npos);
  (void)::unlink(path.c_str());
}

TEST(AdaptbandRecords, BadRecordOptionsAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    // Just the first line of standard error is compared, so text after the message is left open.
    std::string first;
  } cases[] = {
      {{"--format", "json"}, "adaptband: the format must be plain, graphite or influx, not 'json'"},
      {{"--input", "csv"}, "adaptband: the input must be plain or influx, not 'csv'"},
      {{"--format", "graphite"},
       "adaptband: option '--format' needs '--keyed' or '--input influx'"},
      {{"--keyed", "--next-band"},
       "adaptband: option '--next-band' needs '--format graphite' or '--format influx'"},
      {{"--prometheus", "x.prom"},
       "adaptband: option '--prometheus' needs '--keyed' or '--input influx'"},
      {{"--keyed", "--prometheus-every", "5"},
       "adaptband: option '--prometheus-every' needs '--prometheus'"},
      {{"--stale-after", "60"},
       "adaptband: option '--stale-after' needs '--keyed' or '--input influx'"},
      {{"--keyed", "--stale-after", "0"},
       "adaptband: the seconds before a key is stale must be a number from 0.001 to 31536000 (a "
       "year), not '0'"},
      {{"--keyed", "--prometheus", ""}, "adaptband: the Prometheus file needs a name"},
  };
  for (const auto& c : cases) {
    // The input is a valid reading for a plain run, so an empty output shows that the options were
    // refused before it was answered.
    const Finished run = adaptband(c.arguments, "1\n");
    EXPECT_TRUE(run.exitedWith(2)) << run.describe();
    EXPECT_EQ(run.out, "");
    // at() throws when standard error is empty, so a missing message fails the test instead of
    // reading past the end.
    EXPECT_EQ(linesOf(run.err).at(0), c.first);
  }
}

}  // namespace
