/*
 * Checks readAnswerLine against a table of accepted, reversed and malformed lines, and quotedLine
 * against exact quoted texts. Reversed bounds still deliver both numbers, under a kind of their
 * own.
 */
#include "stream/answer_line.h"

#include <gtest/gtest.h>

namespace stream {
namespace {

using Kind = AnswerRead::Kind;

// One table row; lower and upper are compared only when kind is not malformed, so the zeros in
// malformed rows are fillers.
struct AnswerCase {
  const char* line;
  Kind kind;
  Number lower;
  Number upper;
};

TEST(AnswerLine, ReadsBandsAndRejectsEverythingElse) {
  const AnswerCase cases[] = {
      {"1 2", Kind::band, 1, 2},
      {"-5 5", Kind::band, -5, 5},
      {"7 7", Kind::band, 7, 7},
      {"1 2\r", Kind::band, 1, 2},
      {"+1 +2", Kind::band, 1, 2},
      {"-007 008", Kind::band, -7, 8},
      {"-9223372036854775808 9223372036854775807", Kind::band, kNumberMin, kNumberMax},
      {"5 3", Kind::lowerAboveUpper, 5, 3},
      {"9223372036854775807 -9223372036854775808", Kind::lowerAboveUpper, kNumberMax, kNumberMin},
      {"", Kind::malformed, 0, 0},
      {"12", Kind::malformed, 0, 0},
      {"1  2", Kind::malformed, 0, 0},
      {" 1 2", Kind::malformed, 0, 0},
      {"1 2 ", Kind::malformed, 0, 0},
      {"1\t2", Kind::malformed, 0, 0},
      {"1 2 3", Kind::malformed, 0, 0},
      {"1 2\r\r", Kind::malformed, 0, 0},
      {"hello there", Kind::malformed, 0, 0},
      {"1.5 2", Kind::malformed, 0, 0},
      {"9223372036854775808 9223372036854775808", Kind::malformed, 0, 0},
      {"1 ", Kind::malformed, 0, 0},
      {" ", Kind::malformed, 0, 0},
  };
  for (const AnswerCase& c : cases) {
    // The row "1 2\r\r" loses one carriage return; the other stays in the upper number and spoils
    // it.
    const AnswerRead read = readAnswerLine(c.line);
    EXPECT_EQ(read.kind, c.kind) << "line \"" << c.line << "\"";
    if (c.kind == Kind::malformed) continue;
    EXPECT_EQ(read.band.lower, c.lower) << "line \"" << c.line << "\"";
    EXPECT_EQ(read.band.upper, c.upper) << "line \"" << c.line << "\"";
  }
}

TEST(AnswerLine, QuotesLinesPrintablyAndShort) {
  EXPECT_EQ(quotedLine("5 3"), "\"5 3\"");
  EXPECT_EQ(quotedLine("a\"b\\c"), "\"a\\x22b\\x5cc\"");
  // The explicit length 5 keeps the bytes after the zero byte, where a C string would end.
  EXPECT_EQ(quotedLine(std::string_view("x\0\ny\xff", 5)), "\"x\\x00\\x0ay\\xff\"");
  // Of 50 bytes 40 are shown, and the dots stand outside the closing quote.
  EXPECT_EQ(quotedLine(std::string(50, '7')), "\"" + std::string(40, '7') + "\"...");
}

}  // namespace
}  // namespace stream
