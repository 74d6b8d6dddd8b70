/*
 * Checks the column reader from single lines up to whole tables, and then together with the number
 * reader that takes its result. Most tests run a table of cases through one function and print the
 * input when a case fails. The last two follow the error messages through readNumbers, where the
 * line number and the hint have to fit the file the user gave, not the picked text.
 */
#include "scoring/csv_columns.h"

#include <gtest/gtest.h>

#include "scoring/stream_input.h"

namespace scoring {
namespace {

TEST(CsvColumns, SplitsFieldsWithQuotes) {
  struct Case {
    const char* line;
    char delimiter;
    std::vector<std::string> fields;
    bool ok;
  };
  // The tab row shows that a leading tab is an empty field when tab is the delimiter, though it
  // counts as a blank otherwise. The two broken rows differ: an unclosed quote swallows the comma
  // and leaves one field, while text after a closing quote still lets the next field be read.
  const Case cases[] = {
      {"a,b,c", ',', {"a", "b", "c"}, true},
      {"a,,c,", ',', {"a", "", "c", ""}, true},
      {" 1.5 , 2 ", ',', {"1.5", "2"}, true},
      {"\"x, y\",\"say \"\"hi\"\"\",3", ',', {"x, y", "say \"hi\"", "3"}, true},
      {" \"q\" ,4", ',', {"q", "4"}, true},
      {"a\t b\tc", '\t', {"a", "b", "c"}, true},
      {"\t5", '\t', {"", "5"}, true},
      {"a;b", ';', {"a", "b"}, true},
      {"", ',', {""}, true},
      {"\"open,1", ',', {"open,1"}, false},
      {"\"a\"b,1", ',', {"a", "1"}, false},
  };
  for (const Case& c : cases) {
    const SplitLine split = splitFields(c.line, c.delimiter);
    EXPECT_EQ(split.fields, c.fields) << c.line;
    EXPECT_EQ(split.ok, c.ok) << c.line;
  }
}

TEST(CsvColumns, GuessesTheDelimiterFromTheFirstLine) {
  EXPECT_EQ(guessDelimiter("a\tb,c"), '\t');
  EXPECT_EQ(guessDelimiter("a,b;c"), ',');
  EXPECT_EQ(guessDelimiter("a;b"), ';');
  // None of the three candidates is present, so the comma is the fallback; a blank is never
  // guessed.
  EXPECT_EQ(guessDelimiter("a b"), ',');
  EXPECT_EQ(delimiterFrom("tab"), '\t');
  EXPECT_EQ(delimiterFrom("|"), '|');
  // Only single characters and the words for a tab are taken; a lone quote is refused because it
  // opens a quoted field.
  EXPECT_EQ(delimiterFrom("||"), 0);
  EXPECT_EQ(delimiterFrom(""), 0);
  EXPECT_EQ(delimiterFrom("\""), 0);
}

TEST(CsvColumns, PicksAColumnByPositionOrName) {
  struct Case {
    const char* text;
    const char* column;
    const char* picked;
    std::size_t headerLines;
  };
  // Column "3" gives one header line where the first line holds "cpu" and none where it holds 7,
  // which is how a position detects a header. The row with the byte order mark also covers
  // carriage returns and an empty line, which stays in the result as an empty line.
  const Case cases[] = {
      {"time,host,cpu\n1,a,0.5\n2,b,0.75\n", "cpu", "0.5\n0.75\n", 1},
      {"time,host,cpu\n1,a,0.5\n2,b,0.75\n", "3", "0.5\n0.75\n", 1},
      {"time,host,cpu\n1,a,0.5\n2,b,0.75\n", "1", "1\n2\n", 1},
      {"1,a,7\n2,b,8\n", "3", "7\n8\n", 0},
      {"12.25;x\n13.5;y\n", "1", "12.25\n13.5\n", 0},
      {"\xef\xbb\xbf\"cpu load\",x\r\n\"12\",1\r\n\r\n", "cpu load", "12\n\n", 1},
      {"t\tv\n1\t-3\n", "v", "-3\n", 1},
      {"t;v\n1;4\n", "2", "4\n", 1},
  };
  for (const Case& c : cases) {
    const ColumnPick pick = pickColumn(c.text, "f", c.column, 0, false);
    EXPECT_EQ(pick.error, "") << c.text;
    EXPECT_EQ(pick.text, c.picked) << c.text;
    EXPECT_EQ(pick.headerLines, c.headerLines) << c.text;
  }
  // The bar is not among the guessed delimiters, so it has to be given.
  EXPECT_EQ(pickColumn("a|b\n1|2\n", "f", "b", '|', false).text, "2\n");
}

TEST(CsvColumns, SaysWhatDoesNotFit) {
  struct Case {
    const char* text;
    const char* column;
    const char* error;
  };
  // The twenty nines do not fit 64 bits; the position is given up at the seventh digit, when
  // 9999999 passes the limit. Errors about the column itself carry no line number, and those about
  // a line count the header, so the short third line is f:3.
  const Case cases[] = {
      {"a,b\n1,2\n", "c", "f: no column \"c\" in the header line: a, b"},
      {"a,b\n1,2\n", "0", "f: --column 0: columns count from 1"},
      {"a,b\n1,2\n", "00", "f: --column 00: columns count from 1"},
      {"a,b\n1,2\n", "1000001",
       "f: --column 1000001: out of range: columns count from 1 to 1000000"},
      {"a,b\n1,2\n", "99999999999999999999",
       "f: --column 99999999999999999999: out of range: columns count from 1 to 1000000"},
      {"a,b\n1,2\n3\n", "2", "f:3: no column 2 (the line has 1 field)"},
      {"a,b\n1,\n", "2", "f:2: column 2 is empty"},
      {"a,b\n1,\"2\n", "2", "f:2: a quoted field is not closed, or text follows its closing quote"},
  };
  for (const Case& c : cases) {
    const ColumnPick pick = pickColumn(c.text, "f", c.column, 0, false);
    EXPECT_EQ(pick.error, c.error) << c.text;
    EXPECT_EQ(pick.text, "") << c.text;
  }
  // Skipped instead, with --skip-invalid: each such line reads as no number.
  const ColumnPick skipped = pickColumn("a,b\n1,\n2,3\n4\n", "f", "b", 0, true);
  EXPECT_EQ(skipped.error, "");
  // All three lines after the header keep their place: the empty field and the missing one turn
  // into "-", and the good 3 stays between them.
  EXPECT_EQ(skipped.text, "-\n3\n-\n");
}

TEST(CsvColumns, AColumnThatNamesNoneIsSaidBeforeAnyFile) {
  struct Case {
    const char* column;
    const char* problem;
  };
  // The last value is 2^64 + 1, which would wrap to the valid position 1 in plain 64-bit
  // arithmetic. The row with 1000000 pins the limit as included.
  const Case cases[] = {
      {"1", ""},
      {"1000000", ""},
      {"cpu load", ""},
      {"", "--column must be a column's position from 1 or its name in the header line, not ''"},
      {"0", "--column 0: columns count from 1"},
      {"1000001", "--column 1000001: out of range: columns count from 1 to 1000000"},
      {"18446744073709551617",
       "--column 18446744073709551617: out of range: columns count from 1 to 1000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(columnProblem(c.column), c.problem) << c.column;
}

TEST(CsvColumns, ErrorsNameTheLineOfTheFile) {
  ReadRules rules;
  rules.column = "cpu";
  const std::string text = "time,cpu\n1,5\n2,x\n";
  const ColumnPick pick = pickColumn(text, "f.csv", rules.column, 0, false);
  const StreamRead read = readNumbers(pick.text, "f.csv", rules, pick.headerLines + 1);
  EXPECT_EQ(read.error, "f.csv:3: not an integer: \"x\"");
  // A column of decimals: the hint names --decimals, not --column.
  const ColumnPick cpu = pickColumn("t,cpu\n1,12.25\n", "f.csv", rules.column, 0, false);
  EXPECT_EQ(readNumbers(cpu.text, "f.csv", rules, cpu.headerLines + 1).error,
            "f.csv:2: not an integer: \"12.25\" (for numbers with 2 digits after the point, "
            "give --decimals 2)");
}

TEST(ReadHint, NamesTheOptionThatReadsTheLine) {
  ReadRules integers;
  // Here the raw table goes to readNumbers without pickColumn, so the whole line is the text that
  // fails and the hint points to --column.
  EXPECT_EQ(readNumbers("time,cpu\n1,2\n", "f", integers).error,
            "f:1: not an integer: \"time,cpu\" (a table? read one of its columns with --column N "
            "or --column NAME)");
  EXPECT_EQ(readNumbers("1\n1.5\n", "f", integers).error,
            "f:2: not an integer: \"1.5\" (for numbers with 1 digit after the point, give "
            "--decimals 1)");
  ReadRules one;
  one.decimals = 1;
  // The file is already read with one decimal, so the hint gives the count this line needs, not
  // one more than the current setting.
  EXPECT_EQ(readNumbers("1\n1.25\n", "f", one).error,
            "f:2: more than 1 digit after the point: \"1.25\" (for numbers with 2 digits after "
            "the point, give --decimals 2)");
  ReadRules skipping;
  skipping.skipInvalid = true;
  // Both lines are skipped, so the failure shows at the end and names the file without a line.
  EXPECT_EQ(readNumbers("a,b\n1,2\n", "f", skipping).error,
            "f: no numbers (a table? read one of its columns with --column N or --column NAME)");
  // A lone word looks neither like a table nor like a decimal, so no hint follows.
  EXPECT_EQ(readNumbers("x\n", "f", integers).error, "f:1: not an integer: \"x\"");
}

}  // namespace
}  // namespace scoring
