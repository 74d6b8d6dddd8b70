#include "bandscore/report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace bandscore {
namespace {

Row rowOf(const std::string& stream, const std::string& program, std::optional<double> score) {
  Row row;
  row.stream = stream;
  row.program = program;
  row.numbers = 5;
  row.answers = 5;
  row.score.scored = score.has_value() ? 4 : 0;
  row.score.intervalScore = score;
  if (score.has_value()) {
    row.score.coverage = 0.75;
    row.score.meanWidth = 2.5;
    row.score.medianWidth = 2.0;
    row.score.longestMissRun = 1;
    row.latency.p50Us = 12.5;
    row.latency.p99Us = 40.0;
  }
  return row;
}

TEST(TableOrder, BestScoreFirstWithinEachStreamInStreamOrder) {
  const std::vector<Row> rows = {rowOf("s1", "a", 30.0), rowOf("s1", "b", std::nullopt),
                                 rowOf("s1", "c", 10.0), rowOf("s0", "a", 5.0),
                                 rowOf("s0", "b", 1.0),  rowOf("s1", "d", 20.0)};
  std::vector<std::string> order;
  for (const Row& row : tableOrder(rows)) order.push_back(row.stream + row.program);
  EXPECT_EQ(order, (std::vector<std::string>{"s1c", "s1d", "s1a", "s1b", "s0b", "s0a"}));
}

TEST(TableOrder, RunsWithAProblemAfterCompleteRuns) {
  Row lucky = rowOf("s", "lucky", 1.0);
  lucky.problem = "exited with status 3 after 2 numbers";
  const std::vector<Row> rows = {lucky, rowOf("s", "b", 30.0), rowOf("s", "c", 10.0)};
  std::vector<std::string> order;
  for (const Row& row : tableOrder(rows)) order.push_back(row.program);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "lucky"}));
}

TEST(JsonReport, ExactlyTheColumnsAsKeysWithNullsForTheUnknown) {
  Row broken = rowOf("walk:10", "fake", std::nullopt);
  broken.problem = "no answer to number 1 within 0.2 s";
  const nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(jsonReport({rowOf("walk:10", "echo", 27.5), broken}));
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 2u);
  for (const auto& object : json) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, columnNames());
  }
  EXPECT_EQ(json[0]["stream"], "walk:10");
  EXPECT_EQ(json[0]["program"], "echo");
  EXPECT_EQ(json[0]["numbers"], 5);
  EXPECT_EQ(json[0]["scored"], 4);
  EXPECT_EQ(json[0]["coverage"], 0.75);
  EXPECT_EQ(json[0]["interval_score"], 27.5);
  EXPECT_EQ(json[0]["latency_p50_us"], 12.5);
  EXPECT_TRUE(json[0]["problem"].is_null());
  EXPECT_TRUE(json[1]["coverage"].is_null());
  EXPECT_TRUE(json[1]["interval_score"].is_null());
  EXPECT_TRUE(json[1]["latency_p99_us"].is_null());
  EXPECT_EQ(json[1]["problem"], "no answer to number 1 within 0.2 s");
}

TEST(JsonReport, SurvivesNamesThatAreNotUtf8) {
  const std::string json = jsonReport({rowOf("bad\xff.txt", "x", 1.0)});
  EXPECT_TRUE(nlohmann::json::accept(json)) << json;
}

TEST(CsvReport, HeaderRowsAndQuoting) {
  Row broken = rowOf("a,b.txt", "fake", std::nullopt);
  broken.problem = "malformed answer to number 2: \"x, y\"";
  const std::string csv = csvReport({rowOf("walk:10", "echo", 27.5), broken});
  std::istringstream lines(csv);
  std::string header, first, second, extra;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_EQ(header,
            "stream,program,numbers,answers,scored,coverage,mean_width,median_width,"
            "interval_score,longest_miss_run,latency_p50_us,latency_p99_us,problem");
  EXPECT_EQ(first, "walk:10,echo,5,5,4,0.75,2.5,2,27.5,1,12.5,40,");
  EXPECT_EQ(second,
            "\"a,b.txt\",fake,5,5,0,,,,,0,,,\"malformed answer to number 2: \"\"x, y\"\"\"");
}

TEST(CsvReport, NumbersReadBackExactly) {
  EXPECT_EQ(shortestDouble(0.1), "0.1");
  EXPECT_EQ(shortestDouble(2.0 / 3.0), "0.6666666666666666");
  EXPECT_EQ(shortestDouble(0x1p64), "18446744073709551616");
  EXPECT_EQ(std::stod(shortestDouble(1.0 / 7.0)), 1.0 / 7.0);
}

TEST(TableReport, ABlankLineBetweenStreams) {
  const std::string table =
      tableReport({rowOf("s1", "a", 2.0), rowOf("s1", "b", 1.0), rowOf("s2", "a", 1.0)});
  std::istringstream lines(table);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line.substr(0, 4));
  EXPECT_EQ(all, (std::vector<std::string>{"stre", "s1  ", "s1  ", "", "s2  "}));
}

TEST(TableReport, AlignedColumnsSortedRowsAndDashesForTheUnknown) {
  Row broken = rowOf("walk:10", "hangs", std::nullopt);
  broken.problem = "no answer to number 1 within 0.2 s";
  const std::string table =
      tableReport({rowOf("walk:10", "wide", 120.0), broken, rowOf("walk:10", "narrow", 27.5)});
  std::istringstream lines(table);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].rfind("stream ", 0), 0u);
  EXPECT_NE(all[1].find("narrow"), std::string::npos);
  EXPECT_NE(all[2].find("wide"), std::string::npos);
  EXPECT_NE(all[3].find("hangs"), std::string::npos);
  // Right-aligned numbers end in the same column in every row.
  const std::size_t scoreEnd = all[0].find("interval_score") + std::string("interval_score").size();
  EXPECT_EQ(all[1].substr(scoreEnd - 4, 4), "27.5");
  EXPECT_EQ(all[2].substr(scoreEnd - 5, 5), "120.0");
  EXPECT_EQ(all[3].substr(scoreEnd - 1, 1), "-");
  EXPECT_NE(all[1].find("75.0%"), std::string::npos);
  EXPECT_NE(all[3].find("no answer to number 1 within 0.2 s"), std::string::npos);
}

TEST(TableReport, QuantitiesKeepOneDigitMoreThanTheData) {
  // Decimal data (--decimals 2): widths of 0.02 must not show as 0.0.
  Row decimal = rowOf("prices.txt", "p", 0.0456);
  decimal.score.meanWidth = 0.02;
  decimal.score.medianWidth = 0.0149;
  decimal.decimals = 2;
  const std::string table = tableReport({decimal, rowOf("walk:10", "q", 27.25)});
  for (const char* cell : {"0.020", "0.015", "0.046", "27.2"}) {
    EXPECT_NE(table.find(cell), std::string::npos) << cell << "\n" << table;
  }
  EXPECT_EQ(table.find("27.25"), std::string::npos) << table;  // one decimal for whole data
}

}  // namespace
}  // namespace bandscore
