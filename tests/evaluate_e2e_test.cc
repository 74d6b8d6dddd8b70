// The built evaluate run through real pipes: its scores of a program agree
// with bandscore's, its options, and its errors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "scoring/testing/fixtures.h"
#include "tests/child.h"

namespace {

using scoring::fakePredictor;
using testing_child::Finished;
using testing_child::Launch;
using testing_child::split;

// Runs the built evaluate as a child process and checks its exit status, its csv or markdown
// report and its error text, with a run of bandscore as the reference for the scores. A test
// builds an argument list and passes it down to runWith, which starts the program with empty
// standard input and hands back the collected output. The csv tests then pick one program's row by
// its exact command text and check fields by position. Streams and report files are temporary
// files that must outlive the runs that name them.
Finished runWith(const char* program, const std::vector<std::string>& arguments) {
  Launch launch(program);
  launch.arguments = arguments;
  return testing_child::run(launch, "");
}

Finished evaluate(const std::vector<std::string>& arguments) {
  return runWith(EVALUATE_PATH, arguments);
}

// The csv line of evaluate's comparison for method, split into fields.
std::vector<std::string> evaluateLine(const std::string& csv, const std::string& method) {
  // The size test comes first because lines of other tables or headings may have fewer fields. The
  // split knows no csv quoting, so a method whose text holds a comma would not be found.
  for (const std::string& line : split(csv, '\n')) {
    const std::vector<std::string> fields = split(line, ',');
    if (fields.size() > 3 && fields[0] == "compare" && fields[3] == method) return fields;
  }
  // No matching row gives an empty vector, so callers assert the field count before they index.
  return {};
}

// A temporary file with the given text, removed at the end.
class TextFile {
 public:
  explicit TextFile(const std::string& text) {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/evaluate_e2e_XXXXXX";
    const int fd = mkstemp(pattern);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    path_ = pattern;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the text is in the file before a child can open it.
    std::ofstream(path_) << text;
  }
  ~TextFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One program and one stream, spelled in the arguments of each tool.
struct Agreement {
  std::vector<std::string> evaluateArguments;  // the stream and P
  std::vector<std::string> bandscoreArguments;
  std::string program;
};

TEST(Evaluate, ScoresAProgramAsBandscoreDoes) {
  const TextFile stream("0\n5\n6\n20\n19\n30\n31\n29\n100\n98\n97\n-4\n-3\n");
  const std::string echo = fakePredictor("echo");
  // -c takes the coverage and --alpha its complement, so 0.75 pairs with 0.25. The walk case gives
  // neither and so also holds the two defaults together. A generated stream is three arguments
  // here and one for bandscore: walk, 500 and 3 become walk:500:3.
  const Agreement cases[] = {
      {{"-s", stream.path(), "-c", "0.9"}, {"--alpha", "0.1", stream.path()}, echo},
      {{"-s", stream.path(), "-c", "0.75"}, {"--alpha", "0.25", stream.path()}, echo},
      {{"-s", "walk", "--length", "500", "--seed", "3"}, {"walk:500:3"}, SLOPECAST_PATH},
      {{"-s", "jumps", "--length", "700", "--seed", "-2", "-c", "0.8"},
       {"--alpha", "0.2", "jumps:700:-2"},
       FLATBAND_100_PATH},
  };
  for (const Agreement& c : cases) {
    std::vector<std::string> ours = {"--format", "csv", "--no-sweep", "-q", "-p", c.program};
    ours.insert(ours.end(), c.evaluateArguments.begin(), c.evaluateArguments.end());
    const Finished evaluated = evaluate(ours);
    ASSERT_TRUE(evaluated.exitedWith(0)) << evaluated.describe();

    std::vector<std::string> theirs = {"--format", "csv", "-q", "-p", c.program};
    theirs.insert(theirs.end(), c.bandscoreArguments.begin(), c.bandscoreArguments.end());
    const Finished scored = runWith(BANDSCORE_PATH, theirs);
    ASSERT_TRUE(scored.exitedWith(0)) << scored.describe();

    // bandscore: stream,program,numbers,answers,scored,coverage,mean_width,
    // median_width,interval_score,longest_miss_run,...
    const std::vector<std::string> lines = split(scored.out, '\n');
    // A heading and a single row, since one program was scored on one stream.
    ASSERT_EQ(lines.size(), 2u) << scored.out;
    const std::vector<std::string> expected = split(lines[1], ',');
    // evaluate: table,stream,numbers,method,target,coverage,mean_width,
    // median_width,interval_score,longest_miss_run,...
    const std::vector<std::string> got = evaluateLine(evaluated.out, c.program);
    ASSERT_GE(got.size(), 10u) << evaluated.out;
    EXPECT_EQ(got[2], expected[2]) << "numbers";
    // Both layouts have coverage at index 5 and longest_miss_run at index 9, so one offset serves
    // both rows. The fields are compared as text, so the two tools must also format numbers alike.
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(got[5 + i], expected[5 + i]) << "column " << i << " of " << c.program;
    }
  }
}

TEST(Evaluate, ProgramsTakeTheirArgumentsAndTheSweepItsP) {
  const TextFile stream("10\n11\n13\n12\n30\n");
  const std::string margin = fakePredictor("offset");
  const Finished run = evaluate({"--format", "csv", "-q", "-s", stream.path(), "-p", margin + " 2",
                                 "--sweep", margin + " 1 {P}"});
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  // Bands n-2 n+2 against 11, 13, 12, 30: three held, widths 4, one miss by
  // 16: mean interval score (4 * 4 + 20 * 16) / 4 = 84.
  const std::vector<std::string> fields = evaluateLine(run.out, margin + " 2");
  ASSERT_GE(fields.size(), 10u) << run.out;
  // The factor 20 in the score is 2 / (1 - 0.9), the penalty at the default coverage, as no -c is
  // given.
  EXPECT_EQ(fields[5], "0.75");
  EXPECT_EQ(fields[8], "84");
  // Each P replaces {P} in the sweep's command. Bands n-1 n+1 hold 11 and 12 but miss 13 and 30,
  // so coverage is 0.5 and both widths are 2 whatever P is.
  for (const char* p : {"0.5", "0.8", "0.9", "0.95", "0.99"}) {
    const std::string line = "coverage real series," + stream.path() + ",5," + margin + " 1 " + p +
                             "," + p + ",0.5,2,2,";
    // The leading line feed ties the match to the start of a row.
    EXPECT_NE(run.out.find("\n" + line), std::string::npos) << line << "\nin\n" << run.out;
  }
}

// The coverage check's groups: generators at both lengths, one group when
// the lengths agree.
TEST(Evaluate, CoverageCheckGroups) {
  const std::string margin = fakePredictor("offset");
  struct GroupCase {
    const char* shortLength;
    std::vector<std::string> groups;  // "coverage GROUP,walk,LENGTH,"
  };
  const GroupCase cases[] = {
      {"20", {"coverage 40 numbers,walk,40,", "coverage 20 numbers,walk,20,"}},
      {"40", {"coverage 40 numbers,walk,40,"}},
  };
  for (const GroupCase& c : cases) {
    const Finished run =
        evaluate({"--format", "csv", "-q", "-s", "walk", "--length", "40", "--short-length",
                  c.shortLength, "-p", margin + " 1", "--sweep", margin + " 3 {P}"});
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    std::size_t lines = 0;
    // rfind from position 0 is a starts-with test, and its result adds 0 or 1 to the count.
    for (const std::string& line : split(run.out, '\n')) lines += line.rfind("coverage ", 0) == 0;
    // One row for each of the five P values in each group: 10 rows for lengths 40 and 20, 5 when
    // both are 40. A group reported twice would pass the search below but fail here.
    EXPECT_EQ(lines, 5 * c.groups.size()) << run.out;
    for (const std::string& group : c.groups) {
      EXPECT_NE(run.out.find("\n" + group + margin + " 3 0.95,0.95,"), std::string::npos)
          << group << "\n"
          << run.out;
    }
  }
}

TEST(Evaluate, MarkdownToStandardOutputAndTheFile) {
  const TextFile stream("1\n2\n3\n");
  const TextFile output("");
  // No --format is given, so this also fixes markdown as the default.
  const Finished run = evaluate(
      {"-q", "--no-sweep", "-s", stream.path(), "-p", fakePredictor("echo"), "-o", output.path()});
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out.rfind("# Evaluation\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("| " + fakePredictor("echo") + " | **2.0** |"), std::string::npos)
      << run.out;
  std::ifstream file(output.path());
  const std::string written((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  // The file must hold exactly what went to standard output, replacing the empty file made above.
  EXPECT_EQ(written, run.out);
}

TEST(Evaluate, AReportFileThatIsAStreamIsRefusedBeforeAnythingRuns) {
  const TextFile stream("1\n2\n3\n");
  // A second name for the same file, which a comparison of path texts alone would not recognise.
  const std::string link = stream.path() + ".link";
  ASSERT_EQ(symlink(stream.path().c_str(), link.c_str()), 0);
  const std::string overwrites = ", which the report would overwrite\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // The second case puts the stream after a generator, so the check has to look past the first -s.
  // Its message names the link as given and the stream by its own path.
  const Case cases[] = {
      {{"-s", stream.path(), "-o", stream.path()},
       "-o " + stream.path() + ": is also the stream " + stream.path() + overwrites},
      {{"-s", "walk", "-s", stream.path(), "-o", link},
       "-o " + link + ": is also the stream " + stream.path() + overwrites},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "--no-sweep", "-p", fakePredictor("echo")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished run = evaluate(arguments);
    EXPECT_TRUE(run.exitedWith(2)) << c.problem << run.describe();
    EXPECT_EQ(run.err, "evaluate: " + c.problem + "Run with --help for more information.\n");
    EXPECT_EQ(run.out, "");
    // The stream is read back because opening it for writing would already have emptied it, even
    // if the run then failed.
    std::ifstream file(stream.path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
              "1\n2\n3\n");
  }
  // This removes the link alone; the file it points to goes with the TextFile.
  unlink(link.c_str());
}

TEST(Evaluate, DefaultProgramsComeFromItsFolder) {
  const Finished run =
      evaluate({"--format", "csv", "-q", "--no-sweep", "-s", "trend", "--length", "50"});
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  // Without -p the rows carry these bare names, not paths, in the method field.
  for (const char* name :
       {"flatband-1000", "flatband-100", "pearsight", "slopecast", "aci-last", "residual-holt"}) {
    // Scored, with no problem (the last field, empty, is not split off).
    const std::vector<std::string> fields = evaluateLine(run.out, name);
    ASSERT_EQ(fields.size(), 11u) << name << "\n" << run.out;
    // Index 5 is the coverage, which must be filled in for a program that was scored.
    EXPECT_NE(fields[5], "") << name;
  }
}

struct UsageCase {
  std::vector<std::string> arguments;
  const char* message;  // a part of the line on standard error
};

TEST(Evaluate, UsageErrorsExitWithTwo) {
  // Both ends of the coverage range are exclusive, hence the case for 0. The later cases look just
  // for the offending word or value, which leaves the rest of the wording free to change.
  const UsageCase cases[] = {
      {{"--coverage", "1.5"}, "evaluate: the coverage must be a number between 0 and 1, not '1.5'"},
      {{"--coverage", "0"}, "evaluate: the coverage must be a number between 0 and 1, not '0'"},
      {{"--timeout", "-1"}, "evaluate: the timeout must be a number of seconds above 0"},
      {{"-p", "nosuch-program-here"}, "nosuch-program-here: program not found"},
      {{"-p", "slopecast 'x"}, "single quote"},
      {{"-s", "/nonexistent/stream.txt"}, "/nonexistent/stream.txt"},
      {{"--format", "json"}, "json"},
      {{"--length", "1"}, "length"},
      {{"--bogus"}, "bogus"},
  };
  for (const UsageCase& c : cases) {
    std::vector<std::string> arguments = {"-q", "--no-sweep"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished run = evaluate(arguments);
    // The first argument labels the failure, so each case needs at least one.
    EXPECT_TRUE(run.exitedWith(2)) << c.arguments[0] << ": " << run.describe();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused command line must leave standard output empty, so a reader of the report gets no
    // partial one.
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
