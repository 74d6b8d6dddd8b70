/*
 * Compares whole answer lines, byte for byte, with a table of cases that runs from plain whole
 * bounds to both ends of the number range.
 */
#include "adaptband/monitor/answer_writer.h"

#include <gtest/gtest.h>

#include "stream/scaled_number.h"

namespace adaptband {
namespace {

TEST(AnswerWriter, WritesKeyBoundsRestAndVerdict) {
  // Bounds count units of the last decimal: with 2 decimals, 3725 reads 37.25 and -5 reads -0.05,
  // which needs zeros filled in and the sign kept.
  const struct {
    int decimals;
    bool check;
    const char* key;
    stream::Band band;
    const char* rest;
    Verdict verdict;
    const char* line;
  } cases[] = {
      {stream::kWholeNumbers, false, "", {-3, 7}, "", Verdict::none, "-3 7\n"},
      {stream::kWholeNumbers, true, "", {-3, 7}, "", Verdict::none, "-3 7 -\n"},
      {2, true, "", {3725, 3800}, "", Verdict::in, "37.25 38.00 in\n"},
      {2, false, "cpu", {-5, 5}, " 1700000000", Verdict::out, "cpu -0.05 0.05 1700000000\n"},
      {1, true, "k", {0, 10}, "\tx", Verdict::out, "k 0.0 1.0\tx out\n"},
      {0,
       false,
       "",
       {stream::kNumberMin, stream::kNumberMax},
       "",
       Verdict::none,
       "-9223372036854775808 9223372036854775807\n"},
  };
  for (const auto& c : cases) {
    AnswerWriter writer(c.decimals, c.check);
    EXPECT_EQ(writer.format(c.key, c.band, c.rest, c.verdict), c.line);
  }
}

}  // namespace
}  // namespace adaptband
