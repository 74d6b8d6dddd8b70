/*
 * Pins down what the stream reader accepts, the exact wording of its errors and notes, and how
 * files reach it. Three tables of cases feed text straight to readNumbers: clean streams, streams
 * that fail under the default rules, and streams read with decimals or skipping. The last two
 * tests go through readStreamFile, with fixture files and with paths that cannot be read. Messages
 * are compared whole, so a change of wording in the reader or its hints has to be made here as
 * well.
 */
#include "scoring/stream_input.h"

#include <gtest/gtest.h>

namespace scoring {
namespace {

// A text that must read without error under the default rules, and its numbers in order.
struct GoodCase {
  const char* text;
  std::vector<Number> nbrs;
};

TEST(StreamInput, ReadsOneIntegerALine) {
  // The literal with the byte-order mark is split because a hex escape takes in every hex digit
  // after it: "\xbf4" would be one escape, not the mark's last byte and a 4. The tables below
  // split theirs for the same reason.
  const GoodCase cases[] = {
      {"1\n2\n3\n", {1, 2, 3}},
      {"1\n2\n3", {1, 2, 3}},
      {"5", {5}},
      {"10\r\n-12\r\n", {10, -12}},
      {"-0\n+7\n007\n", {0, 7, 7}},
      {"\xef\xbb\xbf"
       "4\n5\n",
       {4, 5}},
      {"1\n2\n\n", {1, 2}},
      {"1\n2\n\n\r\n\n\n", {1, 2}},
      {"1\r\n2\r\n\r\n\r\n", {1, 2}},
      {"1\n2\n\n\n\r", {1, 2}},
      {"9223372036854775807\n-9223372036854775808\n", {stream::kNumberMax, stream::kNumberMin}},
  };
  for (const GoodCase& c : cases) {
    // c.text becomes a view that ends at its first zero byte, so a case cannot contain one.
    const StreamRead read = readNumbers(c.text, "s");
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nbrs, c.nbrs) << "text \"" << c.text << "\"";
  }
}

// A text that must fail under the default rules, and the whole error expected.
struct BadCase {
  const char* text;
  const char* error;
};

TEST(StreamInput, NamesTheFileAndLineOfTheFirstBadLine) {
  const BadCase cases[] = {
      {"1\nx\n3\n", "s.txt:2: not an integer: \"x\""},
      {"1\n\n3\n", "s.txt:2: not an integer: \"\""},
      {"1\n2\n\n3", "s.txt:3: not an integer: \"\""},
      {"\n1\n", "s.txt:1: not an integer: \"\""},
      {"1\n\n\r\r\n", "s.txt:2: not an integer: \"\""},
      {"1\n2\r\r\n", "s.txt:2: not an integer: \"2\\x0d\""},
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "1\n",
       "s.txt:1: not an integer: \"\\xef\\xbb\\xbf1\""},
      {"1\n\xef\xbb\xbf"
       "2\n",
       "s.txt:2: not an integer: \"\\xef\\xbb\\xbf2\""},
      {"\n\n", "s.txt: no numbers"},
      {"\xef\xbb\xbf", "s.txt: no numbers"},
      {"5\r\r\n", "s.txt:1: not an integer: \"5\\x0d\""},
      {"\r\n", "s.txt: no numbers"},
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
    // Holds even where good lines came first, as the 1 in "1\nx\n3\n".
    EXPECT_TRUE(read.nbrs.empty());
  }
}

// A text with the rules to read it under; error and note are both compared, with "" for none.
struct RulesCase {
  const char* text;
  int decimals;
  bool skipInvalid;
  std::vector<Number> nbrs;
  const char* error;
  const char* note;
};

TEST(StreamInput, SkipsLinesAndTakesDecimalsOnRequest) {
  // In the first case x, the blank line between 1 and 2, and y make 3 skipped lines; the blank
  // line at the end is not counted. At 2 decimals 20.05 becomes 2005, and 92233720368547758.08
  // becomes 9223372036854775808, one above the largest 64-bit number, which stops the reading even
  // with skipInvalid set.
  const RulesCase cases[] = {
      {"x\n1\n\n2\ny\n\n", -1, true, {1, 2}, "", "s.txt: skipped 3 lines that are not integers"},
      {"1\n2.5\n3\n", -1, true, {1, 3}, "", "s.txt: skipped 1 line that is not an integer"},
      {"1\n2\n", -1, true, {1, 2}, "", ""},
      {"x\ny\n", -1, true, {}, "s.txt: no numbers", ""},
      {"99999999999999999999\n1\n",
       -1,
       true,
       {1},
       "",
       "s.txt: skipped 1 line that is not an integer"},
      {"20.05\n-1.5\n3\n", 2, false, {2005, -150, 300}, "", ""},
      {"20.05\n1e3\n", 2, true, {2005}, "", "s.txt: skipped 1 line that is not a number"},
      {"20.05\n1e3\nNaN\n", 2, true, {2005}, "", "s.txt: skipped 2 lines that are not numbers"},
      {"20.05\n1e3\n", 2, false, {}, "s.txt:2: not a number: \"1e3\"", ""},
      {"1\n2.055\n",
       2,
       false,
       {},
       "s.txt:2: more than 2 digits after the point: \"2.055\" (for numbers with 3 digits after "
       "the point, give --decimals 3)",
       ""},
      {"1\n2.05\n",
       1,
       true,
       {},
       "s.txt:2: more than 1 digit after the point: \"2.05\" (for numbers with 2 digits after "
       "the point, give --decimals 2)",
       ""},
      {"1\n2\n92233720368547758.08\n",
       2,
       true,
       {},
       "s.txt:3: beyond the 64-bit range once multiplied by 10^2: \"92233720368547758.08\"",
       ""},
      {"\xef\xbb\xbf"
       "0.5\r\n\r\n",
       1,
       false,
       {5},
       "",
       ""},
  };
  for (const RulesCase& c : cases) {
    ReadRules rules;
    rules.decimals = c.decimals;
    rules.skipInvalid = c.skipInvalid;
    const StreamRead read = readNumbers(c.text, "s.txt", rules);
    EXPECT_EQ(read.nbrs, c.nbrs) << c.text;
    EXPECT_EQ(read.error, c.error) << c.text;
    EXPECT_EQ(read.note, c.note) << c.text;
    // Checked for failing cases as well: the scale follows from the rules, not from success.
    EXPECT_EQ(read.scale, c.decimals > 0 ? static_cast<unsigned>(c.decimals) : 0u) << c.text;
  }
}

TEST(StreamInput, ReadsFixtureFiles) {
  // BANDSCORE_TESTDATA must be a string literal, since it is joined to the file name by standing
  // next to it.
  const StreamRead crlf = readStreamFile(BANDSCORE_TESTDATA "/crlf.txt");
  EXPECT_TRUE(crlf.ok()) << crlf.error;
  EXPECT_EQ(crlf.nbrs, (std::vector<Number>{10, 12, 9, 15, 15}));

  const std::string bad = BANDSCORE_TESTDATA "/bad_line.txt";
  EXPECT_EQ(readStreamFile(bad).error, bad + ":3: not an integer: \"three\"");
}

TEST(StreamInput, ReportsFilesThatCannotBeRead) {
  // The expected descriptions are the system's own, so they hold where strerror words them this
  // way.
  EXPECT_EQ(readStreamFile("/nonexistent/stream.txt").error,
            "/nonexistent/stream.txt: No such file or directory");
  // A directory can be opened for reading and fails only at the first read, so this covers the
  // second error path of readWholeFile, and the path above covers the first.
  EXPECT_EQ(readStreamFile(BANDSCORE_TESTDATA).error,
            std::string(BANDSCORE_TESTDATA) + ": Is a directory");
}

}  // namespace
}  // namespace scoring
