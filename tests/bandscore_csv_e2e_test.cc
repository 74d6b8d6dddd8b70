// bandscore as a new user meets it with a CSV file and a predictor of their
// own: columns, the bands written out, coverage, the picture, names and
// metadata, an interrupt, a closed pipe; and the set-up around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/scratch_files.h"

namespace {

using scratch_files::slurp;

using testing_child::Child;
using testing_child::Finished;
using testing_child::Launch;

// These strings are built at start-up in the order they stand in the file, so kFake and kEcho must
// stay below kTestdata, and kCpuBands and kHosts below the strings they use.
const std::string kTestdata = BANDSCORE_TESTDATA;
const std::string kSource = SOURCE_DIR;
const std::string kFake = kTestdata + "/fake-predictor";
const std::string kEcho = kFake + " echo";  // answers n with n-1 n+1

std::string scratch(const std::string& suffix) {
  return scratch_files::pathFor("csv_e2e_", suffix);
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so the text is on disk before a child process is given the path.
std::string written(const std::string& suffix, const std::string& text) {
  const std::string path = scratch(suffix);
  std::ofstream(path) << text;
  return path;
}

// Runs the program to its end with input as its standard input. Tests that read a file or a
// generator leave input empty; those that pass "-" as a stream fill it.
Finished bandscore(std::vector<std::string> arguments, const std::string& input = "") {
  Launch launch(BANDSCORE_PATH);
  launch.arguments = std::move(arguments);
  return testing_child::run(launch, input);
}

// Readings of a CPU with a timestamp and a quoted host name, two decimals.
const std::string kCpuCsv =
    "time,host,cpu\n"
    "2024-01-01T00:00,\"web, 1\",12.25\n"
    "2024-01-01T00:01,\"web, 1\",13.50\n"
    "2024-01-01T00:02,\"web, 1\",12.75\r\n"
    "2024-01-01T00:03,\"web, 1\",14\n";

// The predictor works in units of the last decimal: with --decimals 2 it sees 12.25 as 1225 and
// answers 1224 1226, so the next row carries 12.24,12.26, and 13.50 lies outside it (held 0). The
// first row has no band, as no answer came before it. The reading written 14 comes out as 14.00.
const std::string kCpuBands =
    "stream,program,position,number,lower,upper,held\n"
    "cpu.csv," +
    kEcho +
    ",1,12.25,,,\n"
    "cpu.csv," +
    kEcho +
    ",2,13.50,12.24,12.26,0\n"
    "cpu.csv," +
    kEcho +
    ",3,12.75,13.49,13.51,0\n"
    "cpu.csv," +
    kEcho + ",4,14.00,12.74,12.76,0\n";

// Five spellings of the same four readings must give the same bands file, kCpuBands. The quoted
// "web, 1" checks that a comma inside quotes does not shift the columns, and its third row ends in
// \r\n where the others end in \n.
TEST(BandscoreCsv, ColumnsByNameOrPositionWithTheDelimiterGuessedOrGiven) {
  const std::string folder = scratch("");
  // A folder left by an earlier run is accepted. errno is looked at only when mkdir fails, so an
  // old value cannot decide the result.
  ASSERT_EQ(::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST, true);
  const std::string tsv = "time\tcpu\n2024-01-01T00:00\t12.25\n1\t13.5\n2\t12.75\n3\t14.00\n";
  // No header line here: with a column given by position, the first line counts as a reading when
  // it holds a number, while the header of kCpuCsv has to be passed over in the case of --column
  // 3.
  const std::string semicolons = "12.25;x\n13.50;x\n12.75;x\n14;x\n";
  const std::string pipes = "\"time\"|\"cpu\"\n1|12.25\n2|13.50\n3|12.75\n4|14\n";
  struct Case {
    std::string text;
    std::vector<std::string> options;
  };
  // The first four cases leave the delimiter to be guessed (comma, comma, tab, semicolon); only
  // the last one names it.
  const Case cases[] = {
      {kCpuCsv, {"--column", "cpu"}},
      {kCpuCsv, {"--column", "3"}},
      {tsv, {"--column", "cpu"}},
      {semicolons, {"--column", "1"}},
      {pipes, {"--column", "cpu", "--delimiter", "|"}},
  };
  for (const Case& c : cases) {
    // The same file name each time: the rows name the stream by it.
    std::ofstream(folder + "/cpu.csv") << c.text;
    const std::string bands = folder + "/bands.csv";
    std::vector<std::string> arguments = c.options;
    for (const std::string& word :
         {std::string("-q"), std::string("--decimals"), std::string("2"), std::string("--bands"),
          bands, std::string("-p"), kEcho, std::string("cpu.csv")}) {
      arguments.push_back(word);
    }
    // Run in the folder, so that the stream is named cpu.csv.
    Launch inFolder("/bin/sh");
    // Each word goes in single quotes, so the space in kEcho and the | delimiter reach the program
    // inside one argument; a word that itself held a single quote would break the line. With exec
    // the program takes the place of the shell, so a signal that ends it shows as such in ran.
    std::string line = "cd '" + folder + "' && exec '" + std::string(BANDSCORE_PATH) + "'";
    for (const std::string& word : arguments) line += " '" + word + "'";
    inFolder.arguments = {"-c", line};
    const Finished ran = testing_child::run(inFolder, "");
    ASSERT_TRUE(ran.exitedWith(0)) << ran.describe();
    EXPECT_EQ(slurp(bands), kCpuBands) << c.options[1];
  }
}

// Each message must name the option that would read the line, with the right value: "1.5" has one
// digit after the point, so --decimals 1, and "12.25" has two, so --decimals 2. With
// --skip-invalid no single line is at fault, so the message gives the file without a line number.
TEST(BandscoreCsv, ReadErrorsNameTheOptionThatReadsTheLine) {
  const std::string csv = written(".csv", kCpuCsv);
  const std::string decimals = written(".txt", "1\n1.5\n2\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{csv},
       csv + ":1: not an integer: \"time,host,cpu\" (a table? read one of its columns with "
             "--column N or --column NAME)"},
      {{"--skip-invalid", csv},
       csv + ": no numbers (a table? read one of its columns with --column N or --column NAME)"},
      {{decimals},
       decimals + ":2: not an integer: \"1.5\" (for numbers with 1 digit after the point, give "
                  "--decimals 1)"},
      {{"--column", "cpu", csv},
       csv + ":2: not an integer: \"12.25\" (for numbers with 2 digits after the point, give "
             "--decimals 2)"},
      {{"--column", "load", csv}, csv + ": no column \"load\" in the header line: time, host, cpu"},
      {{"--column", "4", csv}, csv + ":1: no column 4 (the line has 3 fields)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "-p", kEcho};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished run = bandscore(arguments);
    EXPECT_TRUE(run.exitedWith(2)) << run.describe();
    // Compared whole: errors in the data end after their one line, without the pointer to --help
    // that follows errors in the options.
    EXPECT_EQ(run.err, "bandscore: " + c.error + "\n");
    EXPECT_EQ(run.out, "");
  }
  // A delimiter without a column is refused even when the only stream is a generator, which has no
  // lines to split.
  const Finished lone = bandscore({"--delimiter", ";", "walk:5"});
  EXPECT_TRUE(lone.exitedWith(2)) << lone.describe();
  EXPECT_NE(lone.err.find("--delimiter requires --column"), std::string::npos) << lone.err;
}

// A --column that names no column is refused as the option is read, with a
// file or with a generator alone, and never reads whole lines.
TEST(BandscoreCsv, AColumnThatNamesNoneIsAUsageError) {
  const std::string csv = written(".csv", kCpuCsv);
  struct Case {
    const char* column;
    std::string error;
  };
  // 1000001 is the first position past the limit. The twenty nines do not fit in 64 bits, and must
  // still be reported as out of range instead of being taken for a column's name or wrapping round
  // to a small position.
  const Case cases[] = {
      {"", "--column must be a column's position from 1 or its name in the header line, not ''"},
      {"0", "--column 0: columns count from 1"},
      {"1000001", "--column 1000001: out of range: columns count from 1 to 1000000"},
      {"99999999999999999999",
       "--column 99999999999999999999: out of range: columns count from 1 to 1000000"},
  };
  for (const Case& c : cases) {
    // The same message is due for a file and for a generator, so the check cannot wait until a
    // table is opened.
    for (const std::string& stream : {csv, std::string("walk:5")}) {
      const Finished run = bandscore({"-q", "-p", kEcho, "--column", c.column, stream});
      EXPECT_TRUE(run.exitedWith(2)) << c.column << ": " << run.describe();
      EXPECT_EQ(run.err, "bandscore: " + c.error + "\nRun with --help for more information.\n");
      EXPECT_EQ(run.out, "") << c.column;
    }
  }
}

TEST(BandscoreCsv, BandsFileHoldsEveryNumberOfEveryProgram) {
  // Two programs, one that stops answering after two numbers.
  const std::string stops =
      written(".sh", "#!/bin/sh\nread -r n; echo \"$n $n\"\nread -r n; echo \"0 0\"\nexit 3\n");
  // The script is run directly as a program, so it needs its execute bit; written() only creates
  // the file.
  ASSERT_EQ(::chmod(stops.c_str(), 0700), 0);
  const std::string bands = scratch(".bands.csv");
  // In tenths the input is 15, -20, 1. The script answers "15 15" and then "0 0", and exits with
  // status 3 before the third number is answered. That answer would only have been for a fourth
  // number, so all three of its rows can still be filled, and bandscore itself exits with 0.
  const Finished run = bandscore(
      {"-q", "--decimals", "1", "--bands", bands, "-p", kEcho, "-p", stops, "-"}, "1.5\n-2\n0.1\n");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  // Rows are grouped by program in the order of the -p options, not interleaved by position. The
  // script's bands have no width: 1.5,1.5 against -2.0 and 0.0,0.0 against 0.1, both missed.
  EXPECT_EQ(slurp(bands),
            "stream,program,position,number,lower,upper,held\n"
            "-," +
                kEcho + ",1,1.5,,,\n" + "-," + kEcho + ",2,-2.0,1.4,1.6,0\n" + "-," + kEcho +
                ",3,0.1,-2.1,-1.9,0\n" + std::string("-,") + stops + ",1,1.5,,,\n" + "-," + stops +
                ",2,-2.0,1.5,1.5,0\n" + "-," + stops + ",3,0.1,0.0,0.0,0\n");
  // A file that cannot be written stops everything before anything runs.
  const Finished unwritable = bandscore({"--bands", "/", "-p", kEcho, "walk:5"});
  // "/" is a directory, so opening it for writing fails even for root, where a file without write
  // permission would not.
  EXPECT_TRUE(unwritable.exitedWith(2)) << unwritable.describe();
  // rfind with position 0 matches only at the start, so this tests for a prefix and leaves the
  // system's own wording after it open.
  EXPECT_EQ(unwritable.err.rfind("bandscore: --bands /: ", 0), 0u) << unwritable.err;
  EXPECT_EQ(unwritable.out, "");
}

TEST(BandscoreCsv, BandsToStandardOutputPutTheReportOnStandardError) {
  const std::string bands = scratch(".bands.csv");
  const std::vector<std::string> words = {"-q", "--decimals", "1", "-p", kEcho, "-"};
  std::vector<std::string> toFile = {"--bands", bands};
  toFile.insert(toFile.end(), words.begin(), words.end());
  // The run that writes its bands to a file gives both references: the file is what standard
  // output must hold in the second run, and its standard output is the report that must move to
  // standard error.
  const Finished reference = bandscore(toFile, "1.5\n-2\n0.1\n");
  ASSERT_TRUE(reference.exitedWith(0)) << reference.describe();
  std::vector<std::string> toOutput = {"--bands", "-"};
  toOutput.insert(toOutput.end(), words.begin(), words.end());
  const Finished run = bandscore(toOutput, "1.5\n-2\n0.1\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out, slurp(bands));
  EXPECT_EQ(run.err, reference.out);
  EXPECT_NE(access("-", F_OK), 0) << "a file named - was made";
}

// Returns the parsed report, one element a row, in a type that keeps the keys in the order they
// were written. EXPECT is used because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns one. After a failed run a one-element array comes back, so
// callers that take row 0 have something to index and parse does not throw on output that is not
// JSON.
nlohmann::ordered_json jsonRun(const std::vector<std::string>& options,
                               const std::string& input = "") {
  std::vector<std::string> arguments = {"-q", "--format", "json", "-p", kEcho};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const Finished run = bandscore(arguments, input);
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  return run.exitedWith(0) ? nlohmann::ordered_json::parse(run.out)
                           : nlohmann::ordered_json::array({{}});
}

TEST(BandscoreCsv, CoverageScoresAtOneMinusP) {
  // 1 2 3 3 10: the band of 3 (2 4) misses 10 by 6.
  const std::string input = "1\n2\n3\n3\n10\n";
  const nlohmann::ordered_json byCoverage = jsonRun({"-c", "0.95", "-"}, input)[0];
  const nlohmann::ordered_json byAlpha = jsonRun({"--alpha", "0.05", "-"}, input)[0];
  // An exact comparison: in doubles 1 - 0.95 is slightly more than 0.05, so a plain subtraction
  // would fail here and give a score that differs from the one of --alpha 0.05.
  EXPECT_EQ(byCoverage["alpha"], 0.05);
  EXPECT_EQ(byCoverage["interval_score"], byAlpha["interval_score"]);
  // Four numbers are scored, each against a band of width 2. The miss by 6 costs 2 / 0.05 = 40
  // times the distance, so the score is (8 + 240) / 4 = 62.
  EXPECT_EQ(byCoverage["interval_score"], (2.0 * 4 + 2 / 0.05 * 6) / 4);
  EXPECT_EQ(jsonRun({"--coverage", "0.5", "-"}, input)[0]["alpha"], 0.5);

  const Finished table = bandscore({"-q", "-c", "0.95", "-p", kEcho, "walk:20"});
  EXPECT_NE(table.out.find("plus 40 times the distance of a miss (alpha 0.05)"), std::string::npos)
      << table.out;
  // Coverage must lie strictly between 0 and 1: at 1, alpha would be 0 and the penalty 2 / alpha
  // would have no value. A percent sign is not read, and -c together with --alpha is refused since
  // both set the same thing.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"-c", "1"},
                                                {"-c", "0"},
                                                {"-c", "95%"},
                                                {"-c", "x"},
                                                {"-c", "0.9", "--alpha", "0.1"}}) {
    std::vector<std::string> arguments = wrong;
    arguments.push_back("walk:5");
    const Finished run = bandscore(arguments);
    EXPECT_TRUE(run.exitedWith(2)) << wrong[1] << " " << run.describe();
    EXPECT_EQ(run.err.rfind("bandscore: ", 0), 0u) << run.err;
  }
}

// --name replaces only the name of the "-" stream; walk:5 in the same run keeps its own.
TEST(BandscoreCsv, NameForStandardInputAndWhatTheRunWasAsked) {
  const nlohmann::ordered_json rows = jsonRun(
      {"--name", "cpu readings", "--decimals", "1", "-c", "0.9", "-", "walk:5"}, "1.5\n2\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["stream"], "cpu readings");
  EXPECT_EQ(rows[1]["stream"], "walk:5");
  // The row's keys first, in their order (the key and column of a table's
  // stream last among them), then what the run was asked.
  std::vector<std::string> keys;
  for (const auto& item : rows[0].items()) keys.push_back(item.key());
  // Order matters as well as content, which works only because the parsed type keeps insertion
  // order; a sorted JSON object would always list the keys alphabetically.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"stream", "program", "numbers", "answers", "scored",
                                      "coverage", "mean_width", "median_width", "interval_score",
                                      "longest_miss_run", "latency_p50_us", "latency_p99_us",
                                      "problem", "key", "column", "alpha", "decimals", "version"}));
  EXPECT_EQ(rows[0]["alpha"], 0.1);
  EXPECT_EQ(rows[0]["decimals"], 1);
  // --decimals describes the text that is read. The generator makes whole numbers, so its row says
  // 0 although the run was given 1.
  EXPECT_EQ(rows[1]["decimals"], 0);
  EXPECT_EQ(rows[0]["version"], NUMBERSTREAM_VERSION);

  const Finished csv =
      bandscore({"-q", "--format", "csv", "--name", "mine", "-p", kEcho, "-"}, "1\n2\n");
  ASSERT_TRUE(csv.exitedWith(0)) << csv.describe();
  // The header's end and the start of the first row are matched together, which pins both the last
  // columns and the fact that the row starts with the given name.
  EXPECT_NE(csv.out.find(",problem,key,column,alpha,decimals,version\nmine,"), std::string::npos)
      << csv.out;
  // The four commas enclose the empty problem, key and column of a plain stream. The 0.1 is the
  // alpha of a run given neither --alpha nor --coverage, and the 0 its decimals.
  EXPECT_NE(csv.out.find(std::string(",,,,0.1,0,") + NUMBERSTREAM_VERSION + "\n"),
            std::string::npos)
      << csv.out;
  const Finished table = bandscore({"-q", "--name", "mine", "-p", kEcho, "-"}, "1\n2\n");
  EXPECT_EQ(table.out.find("version"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\nmine "), std::string::npos) << table.out;

  const Finished noInput = bandscore({"--name", "mine", "walk:5"});
  EXPECT_TRUE(noInput.exitedWith(2)) << noInput.describe();
  EXPECT_EQ(noInput.err,
            "bandscore: --name names standard input, and no STREAM is -\n"
            "Run with --help for more information.\n");
}

// The SVG of a run, from standard output.
std::string picture(const std::vector<std::string>& options, const std::string& input = "") {
  // With the picture on standard output the report goes to standard error, so out holds nothing
  // but the SVG.
  std::vector<std::string> arguments = {"-q", "--plot", "-"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const Finished run = bandscore(arguments, input);
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  return run.out;
}

// Every match of the first group of pattern in text.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The iterator keeps a pointer to the regex, so it has to be a named object that outlives the
  // loop. A pattern without a group would yield empty strings, as only group 1 is collected.
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

TEST(BandscoreCsv, PictureInTheDataUnitsWithItsAxisEndingAtTheData) {
  const std::string csv = written(".csv", kCpuCsv);
  const std::string svg = picture({"-p", kEcho, "--column", "cpu", "--decimals", "2", csv});
  // The y marks: between 12 and 15 with decimals, not 1200 to 1500.
  const std::vector<std::string> marks =
      matches(svg, "<text x=\"88.0\" y=\"[0-9.]+\" text-anchor=\"end\">([^<]*)</text>");
  ASSERT_GE(marks.size(), 3u) << svg;
  for (const std::string& mark : marks) {
    const double value = std::stod(mark);
    EXPECT_TRUE(value >= 11 && value <= 15) << mark;
    EXPECT_NE(mark.find('.'), std::string::npos) << mark;
  }
  // The x axis ends at the last number: the stream's last point is on the
  // right edge of the plot, and no mark lies beyond the stream's length.
  const std::string walk = picture({"-p", kEcho, "--plot-points", "37", "walk:137"});
  // 37 points of 137 leave positions 101 to 137 in the picture. The points attribute is a list of
  // "x,y" pairs parted by spaces, so the text after the last space, up to its comma, is the x of
  // the last number.
  const std::vector<std::string> line = matches(walk, "class=\"stream\" points=\"([^\"]*)\"");
  ASSERT_EQ(line.size(), 1u);
  const std::string lastPoint = line[0].substr(line[0].rfind(' ') + 1);
  EXPECT_EQ(std::stod(lastPoint.substr(0, lastPoint.find(','))), 976.0) << lastPoint;
  EXPECT_EQ(std::stod(line[0].substr(0, line[0].find(','))), 96.0) << line[0];
  // Marks have to stay within the positions drawn: an axis rounded outward to 100 or 140 would
  // fail.
  for (const std::string& mark : matches(walk, "text-anchor=\"middle\">([0-9]+)</text>")) {
    EXPECT_GE(std::stoi(mark), 101) << mark;
    EXPECT_LE(std::stoi(mark), 137) << mark;
  }
}

TEST(BandscoreCsv, PictureTellsProgramsApartInLabelsAndColours) {
  const std::string mine = kEcho;
  const std::string svg =
      picture({"-p", mine, "-p", "bandwrap -c 0.95 -- " + mine, "-p", "flatband-1000", "-p",
               "flatband-100", "-p", "adaptband", "walk:50"});
  // Each legend label is the text before " (". The folder is dropped from a program's path, also
  // where the path stands inside the bandwrap command, while the options are kept because they
  // tell the two apart.
  const std::vector<std::string> legend =
      matches(svg, "<text x=\"[0-9.]+\" y=\"[0-9.]+\" text-anchor=\"start\">([^<]*) \\(");
  EXPECT_EQ(legend, (std::vector<std::string>{"fake-predictor echo",
                                              "bandwrap -c 0.95 -- fake-predictor echo",
                                              "flatband-1000", "flatband-100", "adaptband"}))
      << svg;
  const std::vector<std::string> lanes =
      matches(svg, "font-size=\"10\" fill=\"#[0-9a-f]+\">([^<]*)<");
  ASSERT_EQ(lanes.size(), 5u) << svg;
  // Compares each pair once. flatband-1000 and flatband-100 are the hard pair: cut to twelve
  // characters, both would read flatband-100.
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    for (std::size_t j = i + 1; j < lanes.size(); ++j) EXPECT_NE(lanes[i], lanes[j]);
  }
  // Each pair of ribbon colours far apart (in RGB, 0 to 255 a channel).
  const std::vector<std::string> colours =
      matches(svg, "class=\"ribbon\" data-program=\"[^\"]*\" d=\"[^\"]*\" fill=\"#([0-9a-f]{6})\"");
  ASSERT_EQ(colours.size(), 5u) << svg;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t j = i + 1; j < colours.size(); ++j) {
      double squares = 0;
      // Channel 0 is digits 0 and 1 of the six hex digits, channel 1 digits 2 and 3, channel 2
      // digits 4 and 5. The distance is Euclidean: ff0000 and 00ff00, for example, are about 361
      // apart.
      for (std::size_t channel = 0; channel < 3; ++channel) {
        const double a = std::stoi(colours[i].substr(2 * channel, 2), nullptr, 16);
        const double b = std::stoi(colours[j].substr(2 * channel, 2), nullptr, 16);
        squares += (a - b) * (a - b);
      }
      EXPECT_GE(std::sqrt(squares), 100.0) << colours[i] << " and " << colours[j];
    }
  }
}

// --plot-stream counts from 1 in the order of the command line, so 2 picks trend:30, and 3 is
// refused when only two streams are given.
TEST(BandscoreCsv, PictureOfAnotherStream) {
  const std::string svg =
      picture({"-p", kEcho, "--plot-stream", "2", "walk:40", "trend:30", "seasonal:20"});
  EXPECT_NE(svg.find(">trend:30: the last 30 of 30 numbers</text>"), std::string::npos) << svg;
  const Finished beyond = bandscore({"--plot", "-", "--plot-stream", "3", "walk:5", "walk:6"});
  EXPECT_TRUE(beyond.exitedWith(2)) << beyond.describe();
  EXPECT_EQ(beyond.err,
            "bandscore: --plot-stream 3: there are only 2 streams\n"
            "Run with --help for more information.\n");
}

// Waits up to 30 seconds for a file to appear.
bool appears(const std::string& path) {
  for (int i = 0; i < 3000; ++i) {
    if (std::ifstream(path).good()) return true;
    usleep(10000);
  }
  return false;
}

TEST(BandscoreCsv, AnInterruptReportsTheRunsThatHadFinished) {
  // echo finishes at once; hang answers two numbers and then hangs, and
  // leaves its process id in the pid file when it starts.
  const std::string pidFile = scratch(".pid");
  // A pid file from an earlier run would make appears() return at once, before the hanging program
  // has started, and would hold the wrong process id.
  std::remove(pidFile.c_str());
  Launch launch(BANDSCORE_PATH, {"PATH=/usr/bin:/bin"});
  // The runs go in the order of the -p options, so the interrupt comes with the first done, the
  // second stuck and the third not begun: 1 of 3. The timeout of 60 seconds is longer than the 30
  // that appears() may wait, so the stuck run is not given up before the signal.
  launch.arguments = {"-q",
                      "--timeout",
                      "60",
                      "-p",
                      kEcho,
                      "-p",
                      "env FAKE_PID_FILE=" + pidFile + " " + kFake + " hang",
                      "-p",
                      kEcho,
                      "walk:5"};
  Child child = testing_child::start(launch);
  ASSERT_TRUE(appears(pidFile));
  // The pid file only shows that the program has started; the pause lets it answer its two numbers
  // and get stuck before the signal is sent.
  usleep(100000);
  ASSERT_EQ(kill(child.pid, SIGINT), 0);
  const Finished run = testing_child::finish(child);
  EXPECT_TRUE(run.killedBy(SIGINT)) << run.describe();
  EXPECT_NE(run.out.find("walk:5  " + kEcho), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(" hang"), std::string::npos) << run.out;
  // Taken up to the end of the output, so nothing may follow the notice.
  EXPECT_EQ(run.out.substr(run.out.find("\ninterrupted")),
            "\ninterrupted: the report holds the 1 of 3 runs that had finished\n");
  // The hanging program's group is gone.
  const pid_t hung = std::atoi(slurp(pidFile).c_str());
  // atoi gives 0 for an empty or missing file, and kill(0, 0) asks about the test's own process
  // group and succeeds, so the id must be checked before it is used.
  ASSERT_GT(hung, 0);
  // Signal 0 delivers nothing and only asks whether the process exists; a result other than 0
  // means that it is gone.
  EXPECT_NE(kill(hung, 0), 0);
}

TEST(BandscoreCsv, AnInterruptWhileReadingStandardInputEndsItAtOnce) {
  Launch launch(BANDSCORE_PATH);
  launch.arguments = {"-q", "-p", kEcho, "-"};
  Child child = testing_child::start(launch);
  ASSERT_TRUE(testing_child::writeText(child.in, "1\n2\n"));
  // Time to read both numbers and block waiting for more. The input is still open, so only the
  // signal can end the reading.
  usleep(300000);  // reading on, its input still open
  ASSERT_EQ(kill(child.pid, SIGINT), 0);
  const Finished run = testing_child::finish(child);
  EXPECT_TRUE(run.killedBy(SIGINT)) << run.describe();
  EXPECT_EQ(run.out, "");  // no run, no report
}

TEST(BandscoreCsv, AnInterruptClearsTheProgressBarBeforeTheReport) {
  // A pseudo-terminal stands in for the user's screen: what the child writes to the terminal end
  // is read back from master. grantpt and unlockpt have to come before the terminal end is opened,
  // and O_NOCTTY keeps it from becoming the test's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // A new pseudo-terminal reports 0 rows and 0 columns, so it is given a usual size before the
  // child can ask for its width.
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  // The picture on standard output puts the report on the terminal, after
  // the progress bar.
  Launch launch(BANDSCORE_PATH);
  launch.arguments = {"--timeout", "30", "--plot", "-", "-p", kFake + " slow", "constant:400"};
  launch.err = terminal;
  Child child = testing_child::start(launch);
  // The child has its own copy as standard error. While the test still held this one open, read on
  // master would never report the end and the loop below would not stop.
  close(terminal);
  std::string drawn;
  bool interrupted = false;
  for (;;) {
    char chunk[512];
    const ssize_t count = read(master, chunk, sizeof chunk);
    if (count > 0) {
      drawn.append(chunk, static_cast<std::size_t>(count));
      // A percent sign shows that the bar has been drawn. It may come again in later chunks, so
      // the flag makes sure that only one signal is sent. Reading then goes on, because the report
      // arrives through the same terminal.
      if (!interrupted && drawn.find('%') != std::string::npos) {
        ASSERT_EQ(kill(child.pid, SIGINT), 0);
        interrupted = true;
      }
    } else if (count == 0 || errno != EINTR) {
      break;  // EIO once the last descriptor of the terminal is closed
    }
  }
  close(master);
  const Finished run = testing_child::finish(child);
  EXPECT_TRUE(interrupted);
  EXPECT_TRUE(run.killedBy(SIGINT)) << run.describe();
  // The last bar is cleared, and then the report starts on a clean line.
  const std::size_t cleared = drawn.rfind("\r\033[K");
  ASSERT_NE(cleared, std::string::npos) << drawn;
  EXPECT_EQ(drawn.substr(cleared + 4, 7), "stream ") << drawn;
  EXPECT_NE(drawn.find("interrupted: the report holds the 0 of 1 runs that had finished"),
            std::string::npos)
      << drawn;
}

TEST(BandscoreCsv, AClosedPipeEndsItQuietlyAsAFilter) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--generate", "walk:100000"},
        std::vector<std::string>{"-q", "-p", kEcho, "walk:30"}}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Closed before the child starts, so its very first write already meets a pipe without a
    // reader. The test's copy of the other end is closed after the start, leaving the child's as
    // the one in use.
    close(ends[0]);  // the reader is gone before anything is written
    Launch launch(BANDSCORE_PATH);
    launch.arguments = arguments;
    launch.out = ends[1];
    Child child = testing_child::start(launch);
    close(ends[1]);
    const Finished run = testing_child::finish(child);
    // Ending by SIGPIPE, as filters usually do, or with status 0 are both accepted; a message on
    // standard error is not.
    EXPECT_TRUE(run.killedBy(SIGPIPE) || run.exitedWith(0)) << arguments[1] << run.describe();
    EXPECT_EQ(run.err, "") << arguments[1];
  }
  // And through head, as a user runs it.
  Launch shell("/bin/sh");
  // The shell finally turns into kill -0 on its own process id, so the exit status is that of
  // kill, and a complaint about the broken pipe would show only in err.
  shell.arguments = {"-c", "'" + std::string(BANDSCORE_PATH) +
                               "' --generate walk:100000 | head -n 2 >/dev/null; "
                               "exec kill -0 $$"};
  const Finished head = testing_child::run(shell, "");
  EXPECT_TRUE(head.exitedWith(0)) << head.describe();
  EXPECT_EQ(head.err, "");
}

// A folder of stand-ins for the package tools, which log how they were run.
std::string fakeTools(const std::string& folder) {
  ::mkdir(folder.c_str(), 0700);
  const std::string log = folder + "/apt.log";
  // id prints 0, the user id of root; dpkg-query fails, as it does for a package that is not
  // installed; and apt-get changes nothing but adds its arguments to the log. Together they lead
  // the script through both of its apt-get calls without touching the system.
  const std::vector<std::pair<std::string, std::string>> tools = {
      {"id", "echo 0"},
      {"dpkg-query", "exit 1"},
      {"apt-get", "echo \"apt-get $*\" >>'" + log + "'"},
  };
  for (const auto& [name, body] : tools) {
    const std::string path = folder + "/" + name;
    // The stream is closed at the end of the statement, before the script is run: a program file
    // still open for writing cannot be executed.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0700);
  }
  return log;
}

TEST(BandscoreCsv, InstallDepsWaitsForThePackageLock) {
  const std::string folder = scratch(".bin");
  const std::string log = fakeTools(folder);
  std::remove(log.c_str());
  // The folder comes first in PATH, so its id, dpkg-query and apt-get are found before the real
  // ones, while everything else comes from the system.
  Launch launch("/bin/sh", {"PATH=" + folder + ":/usr/bin:/bin"});
  launch.arguments = {kSource + "/tools/install-deps"};
  const Finished run = testing_child::run(launch, "");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_NE(run.err.find("waiting up to 300 seconds for the package lock"), std::string::npos)
      << run.err;
  const std::string calls = slurp(log);
  // Position 0 requires the update to be the first call; the newline at the start of the next
  // pattern requires the install to be a later one. Both must carry the lock timeout that the
  // message announces.
  EXPECT_EQ(calls.rfind("apt-get -o DPkg::Lock::Timeout=300 update -q\n", 0), 0u) << calls;
  EXPECT_NE(calls.find("\napt-get -o DPkg::Lock::Timeout=300 install -y -q "), std::string::npos)
      << calls;
}

TEST(BandscoreCsv, MakeTestKeepsItsOutputInLogs) {
  const std::string build = scratch(".build");
  Launch launch("/usr/bin/make", {"PATH=/usr/bin:/bin"});
  // With -n make prints the recipe's commands, so the test reads how the steps would be run and
  // where their output would go.
  launch.arguments = {"-s", "-n", "-C", kSource, "test", "BUILD=" + build};
  const Finished run = testing_child::run(launch, "");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  const std::size_t building = run.out.find("tools/quietly " + build + "/test-build.log ");
  ASSERT_NE(building, std::string::npos) << run.out;
  const std::string line = run.out.substr(building, run.out.find('\n', building) - building);
  // The last ten characters of the line are the command handed to tools/quietly, "make build".
  EXPECT_EQ(line.substr(line.size() - 10), "make build") << line;
  EXPECT_NE(
      run.out.find("tools/quietly " + build + "/test.log ctest --test-dir " + build + "/test"),
      std::string::npos)
      << run.out;
  // ctest's summary still shows.
  EXPECT_NE(run.out.find("sed -n '/tests passed/,$p' " + build + "/test.log"), std::string::npos)
      << run.out;
}

TEST(BandscoreCsv, TheSpecifiedProgramsSayTheyTakeNoOptions) {
  for (const char* page : {"flatband", "pearsight", "slopecast"}) {
    const std::string text = slurp(kSource + "/man/" + page + ".1.in");
    const std::size_t description = text.find(".SH DESCRIPTION\n");
    ASSERT_NE(description, std::string::npos) << page;
    // Only the first paragraph, from the section's heading to the first .PP, is searched, so the
    // statement has to stand at the start and not somewhere further down the page.
    const std::string first = text.substr(description, text.find(".PP", description) - description);
    EXPECT_NE(first.find("takes no options and no arguments"), std::string::npos) << page;
    EXPECT_NE(first.find("waits for"), std::string::npos) << page;
  }
  // What the pages say: --version is read as nothing, the input as usual.
  Launch pearsight(PEARSIGHT_PATH);
  pearsight.arguments = {"--version"};
  const Finished run = testing_child::run(pearsight, "5\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out, "-5 15\n");
}

// A CSV of many series: three hosts interleaved row by row (web02 misses
// its cpu at line 6), with a time, a cpu and a memory column.
const std::string kHosts = kTestdata + "/hosts.csv";

// Empty parts in the middle are kept, but an empty last one is dropped: "a,,b" gives three parts
// and "a," gives one. That way the newline at the end of a report makes no extra line. Quotes have
// no meaning here, so the fields must not hold the separator.
std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// stream numbers scored problem key column, from each line of a csv report.
std::vector<std::string> seriesRows(const std::string& csv) {
  std::vector<std::string> rows;
  const std::vector<std::string> lines = splitOn(csv, '\n');
  // Starts at 1 to pass over the header line.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The added comma closes the last field, so that splitOn keeps it even when it is empty.
    const std::vector<std::string> field = splitOn(lines[i] + ",", ',');
    // Index 14, the column, is the highest one read, so at least 15 fields are needed. A shorter
    // line is returned as the only row, which fails the comparison and shows the line instead of
    // reading past the end.
    if (field.size() < 15) return {"short line: " + lines[i]};
    rows.push_back(field[0] + " " + field[2] + " " + field[4] + " [" + field[12] + "] " +
                   field[13] + " " + field[14]);
  }
  return rows;
}

TEST(BandscoreCsv, ManySeriesByKeyAndColumnEachAStreamOfItsOwn) {
  const std::string h = kHosts;
  struct Case {
    std::vector<std::string> options;
    std::string input;  // for -
    std::vector<std::string> rows;
    std::string err;
  };
  // The note about a skipped row appears although the runs are given -q.
  const std::string noValue =
      "bandscore: " + h + ":web02:cpu: skipped 1 row with no value (line 6)\n";
  // A stream's first number has no band, so 5 numbers give 4 scored; with --skip 2 the first two
  // are left out and 5 give 3. web02 has 4 because of its missing cpu, and without a key the
  // streams join into 5 + 4 + 2 = 11. Keys are not sorted (db01 comes last), and the columns of
  // one key follow the order of the options. A stream's name carries the column as it was given,
  // so 3 and not cpu.
  const Case cases[] = {
      {{"--key", "host", "--column", "cpu", h},
       "",
       {h + ":web01:cpu 5 4 [] web01 cpu", h + ":web02:cpu 4 3 [] web02 cpu",
        h + ":db01:cpu 2 1 [] db01 cpu"},
       noValue},
      // By position, the same.
      {{"--key", "2", "--column", "3", h},
       "",
       {h + ":web01:3 5 4 [] web01 3", h + ":web02:3 4 3 [] web02 3", h + ":db01:3 2 1 [] db01 3"},
       "bandscore: " + h + ":web02:3: skipped 1 row with no value (line 6)\n"},
      {{"--key", "host", "--column", "cpu", "--column", "mem", h},
       "",
       {h + ":web01:cpu 5 4 [] web01 cpu", h + ":web01:mem 5 4 [] web01 mem",
        h + ":web02:cpu 4 3 [] web02 cpu", h + ":web02:mem 5 4 [] web02 mem",
        h + ":db01:cpu 2 1 [] db01 cpu", h + ":db01:mem 2 1 [] db01 mem"},
       noValue},
      // Several columns without a key: one stream a column, the rows as they come.
      {{"--column", "cpu", "--column", "mem", h},
       "",
       {h + ":cpu 11 10 []  cpu", h + ":mem 12 11 []  mem"},
       "bandscore: " + h + ":cpu: skipped 1 row with no value (line 6)\n"},
      // A warm-up left out: a stream with nothing after it is too short.
      {{"--key", "host", "--column", "cpu", "--skip", "2", h},
       "",
       {h + ":web01:cpu 5 3 [] web01 cpu", h + ":web02:cpu 4 2 [] web02 cpu",
        h + ":db01:cpu 2 0 [too short to score: 2 numbers with --skip 2] db01 cpu"},
       noValue},
      {{"--name", "cpu readings", "--key", "h", "--column", "v", "-", "walk:3"},
       "h,v\na,1\nb,2\na,3\n,9\nb,4\nc,5\n",
       {"cpu readings:a:v 2 1 [] a v", "cpu readings:b:v 2 1 [] b v",
        "cpu readings:c:v 1 0 [too short to score: 1 number] c v", "walk:3 3 2 []  "},
       "bandscore: (standard input): skipped 1 row with no key (line 5)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "--decimals", "2", "--format", "csv", "-p", kEcho};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Finished run = bandscore(arguments, c.input);
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_EQ(seriesRows(run.out), c.rows) << c.options[1];
    EXPECT_EQ(run.err, c.err) << c.options[1];
  }
}

TEST(BandscoreCsv, ManySeriesErrorsNameTheColumnOptionOrTheLine) {
  const std::string h = kHosts;
  const std::string bad = written(".csv", "t,h,v\n2024-01-01,a,1\n2024-01-02,a,2\nnoon,a,3\n");
  const std::string back =
      written(".back.csv", "t,h,v\n2024-01-02,a,1\n2024-01-01,b,2\n2024-01-01,a,3\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // Errors found in a file name the file, with the line where one row is at fault; errors in the
  // options end with the pointer to --help. The number of streams is known only once the table is
  // read, so for --plot-stream 4 the note on the skipped row comes before the refusal.
  const Case cases[] = {
      {{"--key", "hostname", "--column", "cpu", h},
       "bandscore: " + h +
           ": --key hostname: no column \"hostname\" in the header line: time, host, cpu, mem\n"},
      {{"--key", "host", "--time", "when", "--column", "cpu", h},
       "bandscore: " + h +
           ": --time when: no column \"when\" in the header line: time, host, cpu, mem\n"},
      {{"--key", "host", "--column", "cpu", "--column", "load", h},
       "bandscore: " + h + ": no column \"load\" in the header line: time, host, cpu, mem\n"},
      {{"--key", "host", "--column", "cpu", "--column", "host", h},
       "bandscore: " + h + ":2: column host: not a number: \"web01\"\n"},
      {{"--key", "h", "--time", "t", "--column", "v", bad},
       "bandscore: " + bad +
           ":4: --time: cannot read \"noon\" as a time (an ISO 8601 date or date and time, such "
           "as 2024-01-31 or 2024-01-31T12:00:00Z, or seconds since 1970-01-01)\n"},
      {{"--key", "h", "--time", "t", "--column", "v", back},
       "bandscore: " + back +
           ":4: --time: \"2024-01-01\" is before the time of line 2 of the same key; the rows "
           "of a stream must be in the order of their times\n"},
      {{"--key", "host", h},
       "bandscore: --key requires --column\nRun with --help for more information.\n"},
      {{"--time", "time", h},
       "bandscore: --time requires --column\nRun with --help for more information.\n"},
      {{"--key", "", "--column", "cpu", h},
       "bandscore: --key must be a column's position from 1 or its name in the header line, not "
       "''\nRun with --help for more information.\n"},
      {{"--key", "host", "--column", "cpu", "--plot", scratch(".svg"), "--plot-stream", "4", h},
       "bandscore: " + h + ":web02:cpu: skipped 1 row with no value (line 6)\n" +
           "bandscore: --plot-stream 4: there are only 3 streams\nRun with --help for more "
           "information.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "--decimals", "2", "-p", kEcho};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished run = bandscore(arguments);
    EXPECT_TRUE(run.exitedWith(2)) << run.describe();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST(BandscoreCsv, ManySeriesBandsCarryKeyColumnAndTimeAndThePictureTheTimes) {
  // The rows alternate between a and b, 60 seconds apart, so that a stream's positions differ from
  // the rows of the file.
  const std::string csv =
      written(".csv", "when,host,cpu\n1704067200,a,1.5\n1704067260,b,7\n1704067320,a,2\n");
  const std::string bands = scratch(".bands.csv");
  const std::string plot = scratch(".svg");
  const Finished run =
      bandscore({"-q", "--decimals", "1", "--key", "host", "--time", "when", "--column", "cpu",
                 "--bands", bands, "--plot", plot, "-p", kEcho, csv});
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  const std::string a = csv + ":a:cpu," + kEcho + ",";
  const std::string b = csv + ":b:cpu," + kEcho + ",";
  // Rows are grouped by stream, and positions count within it: the third row of the file is
  // position 2 of a, and its band 1.4,1.6 comes from a's own 1.5, not from the 7 of b in between.
  // Times are copied as they were written.
  EXPECT_EQ(slurp(bands), "stream,program,position,number,lower,upper,held,key,column,time\n" + a +
                              "1,1.5,,,,a,cpu,1704067200\n" + a +
                              "2,2.0,1.4,1.6,0,a,cpu,1704067320\n" + b +
                              "1,7.0,,,,b,cpu,1704067260\n");
  const std::string svg = slurp(plot);
  // Marks of seconds: the date under the axis.
  EXPECT_NE(svg.find(">when (UTC), from 2024-01-01</text>"), std::string::npos) << svg;
  // 1704067200 is midnight UTC on 2024-01-01, and a's second reading comes 120 seconds later, so
  // the marks reach from 00:00:00 to 00:02:00.
  EXPECT_NE(svg.find(">00:00:00</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">00:02:00</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("position in the stream"), std::string::npos);

  // The report names the key and the column.
  const nlohmann::ordered_json rows =
      jsonRun({"--decimals", "1", "--key", "host", "--column", "cpu", csv});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["stream"], csv + ":b:cpu");
  EXPECT_EQ(rows[1]["key"], "b");
  EXPECT_EQ(rows[1]["column"], "cpu");
  // A single number leaves nothing to score, yet the stream keeps its row with the reason in it,
  // and the run still ends with status 0, as jsonRun checks.
  EXPECT_EQ(rows[1]["problem"], "too short to score: 1 number");
}

}  // namespace
