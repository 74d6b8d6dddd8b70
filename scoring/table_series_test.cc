/*
 * Runs splitTable on small tables held in string literals and compares the series, line lists and
 * error text it returns, then checks the wording of whichLines. Each splitTable test fills a
 * TableRequest, checks error first and then looks at the series. Line numbers count from 1 and
 * include the header and blank lines, so adding or moving a row in a literal shifts the expected
 * numbers. kHosts is shared by the grouping test and by the error cases about unknown column
 * names.
 */
#include "scoring/table_series.h"

#include <gtest/gtest.h>

namespace scoring {
namespace {

// Three hosts, interleaved, one of them with a missing reading and a row
// without a host.
const char* const kHosts =
    "time,host,cpu,mem\n"
    "2024-01-01T00:00,web01,33.71,10\n"
    "2024-01-01T00:00,web02,22.21,20\n"
    "2024-01-01T00:01,web01,34.02,11\n"
    "2024-01-01T00:01,db01,50,30\n"
    "2024-01-01T00:01,,99,99\n"
    "2024-01-01T00:02,web02,,21\n"
    "\n"
    "2024-01-01T00:02,web01,35.10,12\n";

// The parts of a SeriesCells that the grouping test compares. fields and lines run in parallel,
// one entry a value, while missing holds lines that have no entry in either.
struct Expected {
  std::string key;
  std::string column;
  std::vector<std::string> fields;
  std::vector<std::size_t> lines;
  std::vector<std::size_t> missing;
};

TEST(TableSeries, GroupsRowsByKeyInTheOrderOfTheRows) {
  TableRequest request;
  request.columns = {"cpu", "mem"};
  request.key = "host";
  const TableSeries table = splitTable(kHosts, "hosts.csv", request);
  ASSERT_EQ(table.error, "");
  EXPECT_EQ(table.headerLines, 1u);
  EXPECT_EQ(table.keylessLines, std::vector<std::size_t>{6});
  const Expected expected[] = {
      {"web01", "cpu", {"33.71", "34.02", "35.10"}, {2, 4, 9}, {}},
      {"web01", "mem", {"10", "11", "12"}, {2, 4, 9}, {}},
      {"web02", "cpu", {"22.21"}, {3}, {7}},
      {"web02", "mem", {"20", "21"}, {3, 7}, {}},
      {"db01", "cpu", {"50"}, {5}, {}},
      {"db01", "mem", {"30"}, {5}, {}},
  };
  // Stops the test on a different count, since the loop below indexes expected by the size of
  // table.series.
  ASSERT_EQ(table.series.size(), std::size(expected));
  for (std::size_t i = 0; i < table.series.size(); ++i) {
    const SeriesCells& got = table.series[i];
    EXPECT_EQ(got.key, expected[i].key) << i;
    EXPECT_EQ(got.column, expected[i].column) << i;
    EXPECT_EQ(got.fields, expected[i].fields) << i;
    EXPECT_EQ(got.lines, expected[i].lines) << i;
    EXPECT_EQ(got.missingLines, expected[i].missing) << i;
    // The file has a column called time, but the request names none, so no times are collected.
    EXPECT_TRUE(got.times.empty()) << i;
  }
}

TEST(TableSeries, ColumnsByPositionAndTimesBesideEachNumber) {
  TableRequest request;
  request.columns = {"3"};
  request.key = "1";
  const char* const text = "a;1;5\nb;1.5;6\na;2;7\n";
  const TableSeries table = splitTable(text, "s", request);
  ASSERT_EQ(table.error, "");
  // No column is named and field 3 of the first line is the number 5, so that line is data and not
  // a header.
  EXPECT_EQ(table.headerLines, 0u);
  ASSERT_EQ(table.series.size(), 2u);
  EXPECT_EQ(table.series[0].key, "a");
  EXPECT_EQ(table.series[0].fields, (std::vector<std::string>{"5", "7"}));
  EXPECT_TRUE(table.series[0].times.empty());
  // The same request with a time column added: field 2 is now read as plain seconds, and both the
  // number and its text are kept beside each value.
  request.time = "2";
  const TableSeries timed = splitTable(text, "s", request);
  ASSERT_EQ(timed.error, "");
  ASSERT_EQ(timed.series.size(), 2u);
  EXPECT_EQ(timed.series[0].times, (std::vector<double>{1, 2}));
  EXPECT_EQ(timed.series[0].timeTexts, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(timed.series[1].times, (std::vector<double>{1.5}));
  EXPECT_EQ(timed.series[1].fields, (std::vector<std::string>{"6"}));
}

TEST(TableSeries, ErrorsNameTheOptionOrTheLine) {
  struct Case {
    const char* text;
    std::vector<std::string> columns;
    const char* key;
    const char* time;
    bool skipInvalid;
    const char* error;
  };
  const Case cases[] = {
      {kHosts,
       {"cpu"},
       "hostname",
       "",
       false,
       "f: --key hostname: no column \"hostname\" in the header line: time, host, cpu, mem"},
      {kHosts,
       {"cpu"},
       "host",
       "when",
       false,
       "f: --time when: no column \"when\" in the header line: time, host, cpu, mem"},
      {kHosts,
       {"load"},
       "host",
       "",
       false,
       "f: no column \"load\" in the header line: time, host, cpu, mem"},
      {"t,h,v\n1,a,2\n2,a\n", {"v"}, "h", "", false, "f:3: no column 3 (the line has 2 fields)"},
      {"t,h,v\n1,a,2\n2,\"a,3\n",
       {"v"},
       "h",
       "",
       false,
       "f:3: a quoted field is not closed, or text follows its closing quote"},
      {"t,h,v\n1,a,2\nnoon,a,3\n",
       {"v"},
       "h",
       "t",
       false,
       "f:3: --time: cannot read \"noon\" as a time (an ISO 8601 date or date and time, such as "
       "2024-01-31 or 2024-01-31T12:00:00Z, or seconds since 1970-01-01)"},
      {"t,h,v\n1,a,2\n,a,3\n",
       {"v"},
       "h",
       "t",
       true,
       "f:3: --time: cannot read \"\" as a time (an ISO 8601 date or date and time, such as "
       "2024-01-31 or 2024-01-31T12:00:00Z, or seconds since 1970-01-01)"},
      {"t,h,v\n5,a,2\n3,b,3\n4,a,3\n",
       {"v"},
       "h",
       "t",
       false,
       "f:4: --time: \"4\" is before the time of line 2 of the same key; the rows of a stream "
       "must be in the order of their times"},
      {"t,v\n5,2\n4,3\n",
       {"v"},
       "",
       "t",
       false,
       "f:3: --time: \"4\" is before the time of line 2; the rows of a stream must be in the "
       "order of their times"},
  };
  for (const Case& c : cases) {
    TableRequest request;
    request.columns = c.columns;
    request.key = c.key;
    request.time = c.time;
    request.skipInvalid = c.skipInvalid;
    const TableSeries table = splitTable(c.text, "f", request);
    EXPECT_EQ(table.error, c.error);
    // An error leaves no series behind, even when rows before the bad one were fine.
    EXPECT_TRUE(table.series.empty()) << c.error;
  }
}

TEST(TableSeries, RowsThatDoNotFitAreLeftOutWhenAsked) {
  TableRequest request;
  request.columns = {"v"};
  request.key = "h";
  request.skipInvalid = true;
  const TableSeries table = splitTable("h,v\na,1\nb\na,2\n\"b,3\n", "f", request);
  ASSERT_EQ(table.error, "");
  EXPECT_EQ(table.unfitLines, (std::vector<std::size_t>{3, 5}));
  ASSERT_EQ(table.series.size(), 1u);
  EXPECT_EQ(table.series[0].fields, (std::vector<std::string>{"1", "2"}));
}

TEST(TableSeries, WhichLinesListsAFewAndCountsTheRest) {
  EXPECT_EQ(whichLines({4}), "line 4");
  EXPECT_EQ(whichLines({4, 9}), "lines 4 and 9");
  EXPECT_EQ(whichLines({4, 9, 12}), "lines 4, 9 and 12");
  EXPECT_EQ(whichLines({1, 2, 3, 4, 5}), "lines 1, 2, 3, 4 and 5");
  // Five lines are written out and the other two are counted; a list of exactly five, as above, is
  // given in full.
  EXPECT_EQ(whichLines({1, 2, 3, 4, 5, 6, 7}), "lines 1, 2, 3, 4, 5 and 2 more");
}

}  // namespace
}  // namespace scoring
