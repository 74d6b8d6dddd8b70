/*
 * Checks the exact text of the CSV rows and headers, the decimal rendering they rest on, and the
 * message for a path that cannot be opened. The row tests compare strings from bandRows and write
 * no file.
 */
#include "bandscore/bands_file.h"

#include <gtest/gtest.h>

#include "bandscore/decimal_text.h"

namespace bandscore {
namespace {

// Digits are filled with zeros up to the point, so -5 at 2 decimals gives -0.05 with its sign
// kept. kNumberMin is included because its magnitude does not fit a signed 64-bit number.
TEST(DecimalText, PlacesThePointAmongTheDigits) {
  struct Case {
    stream::Number nbr;
    unsigned decimals;
    const char* text;
  };
  const Case cases[] = {
      {2005, 2, "20.05"},
      {-5, 2, "-0.05"},
      {0, 3, "0.000"},
      {7, 0, "7"},
      {-120, 1, "-12.0"},
      {stream::kNumberMin, 0, "-9223372036854775808"},
      {stream::kNumberMin, 18, "-9.223372036854775808"},
      {stream::kNumberMax, 18, "9.223372036854775807"},
  };
  for (const Case& c : cases) EXPECT_EQ(decimalText(c.nbr, c.decimals), c.text) << c.nbr;
}

TEST(BandsFile, OneRowPerNumberWithTheBandThatPredictedIt) {
  // Three numbers, two answers: the first number has no band before it, the
  // third is held by the second answer only if it lies inside.
  const std::string rows =
      bandRows("prices, daily", "mine.py", {1005, 1010, 990}, {{1000, 1020}, {1000, 1020}}, 2);
  // The name with a comma is quoted. In row 3, 990 lies below the second band's 1000, so held is
  // 0.
  EXPECT_EQ(rows,
            "\"prices, daily\",mine.py,1,10.05,,,\n"
            "\"prices, daily\",mine.py,2,10.10,10.00,10.20,1\n"
            "\"prices, daily\",mine.py,3,9.90,10.00,10.20,0\n");
  // A program that stopped answering after the first number.
  EXPECT_EQ(bandRows("s", "p", {1, 2, 3}, {{0, 2}}, 0), "s,p,1,1,,,\ns,p,2,2,0,2,1\ns,p,3,3,,,\n");
  EXPECT_EQ(bandsHeader(), "stream,program,position,number,lower,upper,held\n");
}

TEST(BandsFile, RowsOfATablesStreamEndWithKeyColumnAndTime) {
  const std::vector<std::string> times = {"2024-01-01T00:00", "2024-01-01 00:01"};
  // Holds a pointer to times, not a copy, so the vector must outlive it.
  const SeriesFields timed{"web, 1", "cpu", &times};
  EXPECT_EQ(bandRows("f:web, 1:cpu", "p", {1, 3}, {{0, 2}}, 0, &timed),
            "\"f:web, 1:cpu\",p,1,1,,,,\"web, 1\",cpu,2024-01-01T00:00\n"
            "\"f:web, 1:cpu\",p,2,3,0,2,0,\"web, 1\",cpu,2024-01-01 00:01\n");
  const SeriesFields untimed{"", "mem", nullptr};
  // The five commas in a row enclose the three band fields and the empty key; the last comma
  // leaves the time empty.
  EXPECT_EQ(bandRows("f:mem", "p", {1}, {}, 0, &untimed), "f:mem,p,1,1,,,,,mem,\n");
  EXPECT_EQ(bandsHeader(true), "stream,program,position,number,lower,upper,held,key,column,time\n");
}

TEST(BandsFile, SaysWhyItCannotBeOpened) {
  BandsFile file;
  // O_CREAT makes a file but not its folder, so the open fails and fd_ stays -1.
  EXPECT_EQ(file.open("/nonexistent-folder/bands.csv"),
            "--bands /nonexistent-folder/bands.csv: No such file or directory");
  EXPECT_FALSE(file.isOpen());
}

}  // namespace
}  // namespace bandscore
