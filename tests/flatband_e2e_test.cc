// flatband-1000 and flatband-100 end to end: exact bytes in and out.
#include <gtest/gtest.h>

#include <string>

#include "tests/child.h"
#include "tests/programs.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

// One input is given to both programs, so each row pins the same parsing twice and only the
// distance around the number differs.
struct Case {
  std::string input;
  std::string output1000;
  std::string output100;
};

// A line that does not parse is answered as if it held 0. Just one carriage return belongs to the
// line end: "5\r\n" reads as 5, but "5\r\r\n" counts as 0.
TEST(Flatband, AnswersEveryLine) {
  // Twenty digits always exceed the 64-bit range, so nines20 + "x" is answered from the upper
  // limit despite the x. The 19-digit 9223372036854775808x counts as 0 instead, as does a line
  // whose x comes before the nines.
  const std::string nines20(20, '9');
  const Case cases[] = {
      {"5\n", "-995 1005\n", "-95 105\n"},
      {"-5\n", "-1005 995\n", "-105 95\n"},
      {"0\n", "-1000 1000\n", "-100 100\n"},
      {"abc\n\n", "-1000 1000\n-1000 1000\n", "-100 100\n-100 100\n"},
      {"5", "-995 1005\n", "-95 105\n"},
      {"5\r\n", "-995 1005\n", "-95 105\n"},
      {"5\r\r\n", "-1000 1000\n", "-100 100\n"},
      {"+5\n-007\n 5\n1_000\n0x10\n1e3\n5.0\n--5\n",
       "-995 1005\n-1007 993\n-1000 1000\n-1000 1000\n-1000 1000\n-1000 1000\n-1000 1000\n-1000 "
       "1000\n",
       "-95 105\n-107 93\n-100 100\n-100 100\n-100 100\n-100 100\n-100 100\n-100 100\n"},
      // Bounds hold at the 64-bit limits instead of wrapping.
      {"9223372036854775807\n", "9223372036854774807 9223372036854775807\n",
       "9223372036854775707 9223372036854775807\n"},
      {"-9223372036854775808\n", "-9223372036854775808 -9223372036854774808\n",
       "-9223372036854775808 -9223372036854775708\n"},
      {"9223372036854775000\n", "9223372036854774000 9223372036854775807\n",
       "9223372036854774900 9223372036854775100\n"},
      // Overflowing lines are answered from the limit the parser returns.
      {"9223372036854775808\n-9223372036854775809\n",
       "9223372036854774807 9223372036854775807\n-9223372036854775808 -9223372036854774808\n",
       "9223372036854775707 9223372036854775807\n-9223372036854775808 -9223372036854775708\n"},
      {nines20 + "x\n9223372036854775808x\n9x" + nines20 + "\n",
       "9223372036854774807 9223372036854775807\n-1000 1000\n-1000 1000\n",
       "9223372036854775707 9223372036854775807\n-100 100\n-100 100\n"},
      {"", "", ""},
  };
  // Every row starts a new process per program. Standard error must stay empty even for unparsable
  // or overflowing lines, since these are answers and not failures.
  for (const Case& c : cases) {
    const Finished thousand = testing_child::run(Launch(programs::flatband1000.path), c.input);
    EXPECT_EQ(thousand.out, c.output1000) << "input \"" << c.input << "\"";
    EXPECT_TRUE(thousand.exitedWith(0) && thousand.err.empty()) << thousand.describe();
    const Finished hundred = testing_child::run(Launch(programs::flatband100.path), c.input);
    EXPECT_EQ(hundred.out, c.output100) << "input \"" << c.input << "\"";
    EXPECT_TRUE(hundred.exitedWith(0) && hundred.err.empty()) << hundred.describe();
  }
}

TEST(Flatband, OneAnswerPerLineInOrder) {
  std::string input, expected;
  // This makes 14286 short lines, from -50000 to 49995, together more than 65536 bytes, so a
  // length limit wrongly applied to the whole input would show.
  for (long n = -50000; n < 50000; n += 7) {
    // The step of 7 shares no factor with 3, so every third line ends in "\r\n", the first being
    // -49986.
    input += std::to_string(n) + (n % 3 == 0 ? "\r\n" : "\n");
    expected += std::to_string(n - 100) + " " + std::to_string(n + 100) + "\n";
  }
  const Finished finished = testing_child::run(Launch(programs::flatband100.path), input);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both long texts.
  EXPECT_TRUE(finished.out == expected);
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
}

}  // namespace
