/*
 * Feeds literal texts to readNumbers and real paths to readStreamFile, and compares the numbers
 * and the error texts exactly. Any change to the wording of an error shows up here.
 */
#include "bandscore/stream_input.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

struct GoodCase {
  const char* text;
  std::vector<Number> nbrs;
};

TEST(StreamInput, ReadsOneIntegerALine) {
  // The rows cover a last line without a line feed, carriage returns, signs, leading zeros and
  // both ends of the range of Number.
  const GoodCase cases[] = {
      {"1\n2\n3\n", {1, 2, 3}},
      {"1\n2\n3", {1, 2, 3}},
      {"5", {5}},
      {"10\r\n-12\r\n", {10, -12}},
      {"-0\n+7\n007\n", {0, 7, 7}},
      {"9223372036854775807\n-9223372036854775808\n", {stream::kNumberMax, stream::kNumberMin}},
  };
  for (const GoodCase& c : cases) {
    const StreamRead read = readNumbers(c.text, "s");
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nbrs, c.nbrs) << "text \"" << c.text << "\"";
  }
}

struct BadCase {
  const char* text;
  const char* error;
};

TEST(StreamInput, NamesTheFileAndLineOfTheFirstBadLine) {
  // A blank line is an error even at the end: "1\n2\n\n" has an empty third line, while a single
  // line feed after the 2 would start none. Only one carriage return is dropped, so "5\r\r" keeps
  // the other, quoted as \x0d. The row with 9223372036854775808 is one past the largest number.
  const BadCase cases[] = {
      {"1\nx\n3\n", "s.txt:2: not an integer: \"x\""},
      {"1\n\n3\n", "s.txt:2: not an integer: \"\""},
      {"1\n2\n\n", "s.txt:3: not an integer: \"\""},
      {"5\r\r\n", "s.txt:1: not an integer: \"5\\x0d\""},
      {"\r\n", "s.txt:1: not an integer: \"\""},
      {" 1\n", "s.txt:1: not an integer: \" 1\""},
      {"1 \n", "s.txt:1: not an integer: \"1 \""},
      {"1_000\n", "s.txt:1: not an integer: \"1_000\""},
      {"1\n2\n3\n4\n0x10\n", "s.txt:5: not an integer: \"0x10\""},
      {"9223372036854775808\n", "s.txt:1: not an integer: \"9223372036854775808\""},
      {"", "s.txt: no numbers"},
  };
  for (const BadCase& c : cases) {
    const StreamRead read = readNumbers(c.text, "s.txt");
    EXPECT_EQ(read.error, c.error) << "text \"" << c.text << "\"";
    // Numbers ahead of the bad line are withheld too: "1\nx\n3\n" gives none, not 1.
    EXPECT_TRUE(read.nbrs.empty());
  }
}

TEST(StreamInput, ReadsFixtureFiles) {
  const StreamRead crlf = readStreamFile(BANDSCORE_TESTDATA "/crlf.txt");
  EXPECT_TRUE(crlf.ok()) << crlf.error;
  EXPECT_EQ(crlf.nbrs, (std::vector<Number>{10, 12, 9, 15, 15}));

  const std::string bad = BANDSCORE_TESTDATA "/bad_line.txt";
  EXPECT_EQ(readStreamFile(bad).error, bad + ":3: not an integer: \"three\"");
}

TEST(StreamInput, ReportsFilesThatCannotBeRead) {
  EXPECT_EQ(readStreamFile("/nonexistent/stream.txt").error,
            "/nonexistent/stream.txt: No such file or directory");
  // On Linux a directory can be opened for reading and only the read fails, so this reaches the
  // second error path of readWholeFile.
  EXPECT_EQ(readStreamFile(BANDSCORE_TESTDATA).error,
            std::string(BANDSCORE_TESTDATA) + ": Is a directory");
}

}  // namespace
}  // namespace bandscore
