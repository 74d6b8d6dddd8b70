/*
 * Checks readSeasons against two tables of texts: those it must accept, with the periods and
 * harmonics expected, and those it must refuse, with the exact message. Each row is read by a call
 * of its own, so rows share no state and can be added in any order. The text is streamed into each
 * check, so a failure names its row.
 */
#include "adaptband/season/season_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adaptband {
namespace {

TEST(SeasonList, ReadsPeriodsAndHarmonics) {
  const struct {
    const char* text;
    std::vector<double> periods;
    // One per period, in the order of the text, defaults filled in. For "7,24,168,8760" the
    // defaults 3, 12, 36 and 36 add to 87, past 48: the short two keep 15, and the 33 left give 16
    // each, with one unused.
    std::vector<int> harmonics;
  } cases[] = {
      {"12", {12}, {6}},
      {"4", {4}, {2}},
      {"2", {2}, {1}},
      {"7", {7}, {3}},
      {"24,168", {24, 168}, {12, 36}},
      {"365.25", {365.25}, {36}},
      {"1440,10080", {1440, 10080}, {24, 24}},
      {"7,168", {7, 168}, {3, 36}},
      // Defaults past the 48 share what is left, the short ones first.
      {"100,200,300", {100, 200, 300}, {16, 16, 16}},
      {"7,24,168,8760", {7, 24, 168, 8760}, {3, 12, 16, 16}},
      {"168:40,8760", {168, 8760}, {40, 8}},
      {"8760,168:40", {8760, 168}, {8, 40}},
      {"1440:3,10080:2", {1440, 10080}, {3, 2}},
      {"12:6", {12}, {6}},
      {"52:1,12,7,4", {52, 12, 7, 4}, {1, 6, 3, 2}},
      {"10000000", {1e7}, {36}},
  };
  for (const auto& c : cases) {
    const SeasonRead read = readSeasons(c.text);
    ASSERT_EQ(read.error, "") << c.text;
    // Stops the test here, since the next line dereferences the value.
    ASSERT_TRUE(read.value.has_value()) << c.text;
    const SeasonList& seasons = *read.value;
    // Must hold before the loop: a larger count would index past the end of the row's vectors.
    ASSERT_EQ(seasons.count, static_cast<int>(c.periods.size())) << c.text;
    for (int i = 0; i < seasons.count; ++i) {
      // Compared exactly, with no tolerance: 365.25 has an exact binary form, as do the whole
      // periods.
      EXPECT_EQ(seasons.periods[i], c.periods[static_cast<std::size_t>(i)]) << c.text;
      EXPECT_EQ(seasons.harmonics[i], c.harmonics[static_cast<std::size_t>(i)]) << c.text;
    }
  }
}

// The rows separate malformed text from numbers out of range: "1e3" is refused for its form, "1.5"
// for its size. In the last row 47 harmonics leave 1 for two periods, hence the longer message.
TEST(SeasonList, NamesWhatIsWrong) {
  const struct {
    const char* text;
    // The whole message, so any rewording in the reader must be repeated here.
    const char* error;
  } cases[] = {
      {"", "a season's period must be a number such as 12 or 365.25, not ''"},
      {"12,", "a season's period must be a number such as 12 or 365.25, not ''"},
      {"x", "a season's period must be a number such as 12 or 365.25, not 'x'"},
      {" 12", "a season's period must be a number such as 12 or 365.25, not ' 12'"},
      {"-12", "a season's period must be a number such as 12 or 365.25, not '-12'"},
      {"1e3", "a season's period must be a number such as 12 or 365.25, not '1e3'"},
      {"12.", "a season's period must be a number such as 12 or 365.25, not '12.'"},
      {"0x10", "a season's period must be a number such as 12 or 365.25, not '0x10'"},
      {"1", "a season's period must be from 2 to 10000000, not '1'"},
      {"1.5", "a season's period must be from 2 to 10000000, not '1.5'"},
      {"10000001", "a season's period must be from 2 to 10000000, not '10000001'"},
      {"12:7", "the harmonics of period 12 must be from 1 to half of it, not '7'"},
      {"12:0", "the harmonics of period 12 must be from 1 to half of it, not '0'"},
      {"12:", "the harmonics of period 12 must be from 1 to half of it, not ''"},
      {"12:-1", "the harmonics of period 12 must be from 1 to half of it, not '-1'"},
      {"2,3,4,5,6", "at most 4 seasons"},
      {"200:20,300:20,400:9", "at most 48 harmonics in all the seasons"},
      {"168:47,8760,24", "at most 48 harmonics in all the seasons, and at least one a season"},
  };
  for (const auto& c : cases) {
    const SeasonRead read = readSeasons(c.text);
    // Nothing is dereferenced after this, so the loop can go on and report every failing row.
    EXPECT_FALSE(read.value.has_value()) << c.text;
    EXPECT_EQ(read.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace adaptband
