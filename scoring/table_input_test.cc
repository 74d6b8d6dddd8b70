/*
 * Runs readTable on small tables written inline and compares streams, notes and messages exactly,
 * so a change of wording in an error or note fails here too. Two tests share kHosts, whose two
 * hosts alternate and whose gaps are either skipped or reported depending on the flags.
 */
#include "scoring/table_input.h"

#include <gtest/gtest.h>

namespace scoring {
namespace {

const char* const kHosts =
    "time,host,cpu\n"
    "2024-01-01T00:00,web01,33.71\n"
    "2024-01-01T00:00,web02,22.21\n"
    "2024-01-01T00:01,web01,34.02\n"
    "2024-01-01T00:01,web02,\n"
    "2024-01-01T00:02,web01,n/a\n"
    "2024-01-01T00:02,web02,23.5\n";

TEST(TableInput, StreamsOfEachKeyInTheDataUnits) {
  // The last member of the request lets rows that do not fit the table be skipped;
  // rules.skipInvalid below does so for fields that are not numbers.
  TableRequest request{{"cpu"}, "host", "time", 0, true};
  ReadRules rules;
  rules.decimals = 2;
  rules.skipInvalid = true;
  const TableRead read = readTable(kHosts, "h.csv", request, rules);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.scale, 2u);
  ASSERT_EQ(read.streams.size(), 2u);
  EXPECT_EQ(read.streams[0].key, "web01");
  EXPECT_EQ(read.streams[0].nbrs, (std::vector<Number>{3371, 3402}));
  EXPECT_EQ(read.streams[0].timeTexts,
            (std::vector<std::string>{"2024-01-01T00:00", "2024-01-01T00:01"}));
  EXPECT_EQ(read.streams[0].times, (std::vector<double>{1704067200, 1704067260}));
  EXPECT_EQ(read.streams[1].nbrs, (std::vector<Number>{2221, 2350}));
  // The missing value at 00:01 takes its time with it, so the two times lie 120 seconds apart.
  EXPECT_EQ(read.streams[1].times, (std::vector<double>{1704067200, 1704067320}));
  EXPECT_EQ(read.notes, (std::vector<std::string>{
                            "h.csv:web01:cpu: skipped 1 row whose value is not a number (line 6)",
                            "h.csv:web02:cpu: skipped 1 row with no value (line 5)"}));
}

TEST(TableInput, AFieldThatIsNotANumberNamesItsLineAndColumn) {
  TableRequest request{{"cpu"}, "host", "", 0, false};
  ReadRules rules;
  rules.decimals = 2;
  EXPECT_EQ(readTable(kHosts, "h.csv", request, rules).error,
            "h.csv:6: column cpu: not a number: \"n/a\"");
  rules.decimals = 1;
  EXPECT_EQ(readTable(kHosts, "h.csv", request, rules).error,
            "h.csv:2: column cpu: more than 1 digit after the point: \"33.71\" (for numbers with 2 "
            "digits after the point, give --decimals 2)");
  // Both values are empty, so they count as missing and no number is left.
  EXPECT_EQ(readTable("h,v\na,\nb,\n", "e.csv", request = {{"v"}, "h", "", 0, false}, {}).error,
            "e.csv: no numbers");
}

TEST(TableInput, StreamNamesSayTheKeyAndTheColumn) {
  EXPECT_EQ(streamName("f.csv", {{"cpu"}, "host", "", 0, false}, "web01", "cpu"),
            "f.csv:web01:cpu");
  EXPECT_EQ(streamName("f.csv", {{"cpu", "mem"}, "", "", 0, false}, "", "mem"), "f.csv:mem");
  EXPECT_EQ(streamName("f.csv", {{"cpu"}, "", "time", 0, false}, "", "cpu"), "f.csv");
}

}  // namespace
}  // namespace scoring
