/*
 * Checks the row order and the JSON, CSV and table forms of a report against expected values
 * written out here. Rows come from rowOf, and a test then overwrites the fields it is about, such
 * as problem or decimals. The JSON test takes its keys from columnNames(), while the CSV header
 * and the table headings are spelled out, so a renamed or moved column has to be changed here by
 * hand. The table tests split the text with linesOf and then rely on line numbers and character
 * positions.
 */
#include "bandscore/report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace bandscore {
namespace {

// Without a score the row stands for a run that scored nothing: scored is 0 and the widths,
// coverage and latencies stay unset, which the reports show as null, an empty field or a dash.
// With one, coverage 0.75 of 4 scored is one miss, in keeping with longestMissRun 1. The fractions
// are exact in binary, so tests may compare them with ==.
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
  // s1 comes before s0 to show that streams keep the order of the input, not of the alphabet, and
  // its row d comes after s0's rows to show that a stream's rows are gathered. Within s1 the
  // scores run 10, 20, 30, then the row without one.
  const std::vector<Row> rows = {rowOf("s1", "a", 30.0), rowOf("s1", "b", std::nullopt),
                                 rowOf("s1", "c", 10.0), rowOf("s0", "a", 5.0),
                                 rowOf("s0", "b", 1.0),  rowOf("s1", "d", 20.0)};
  std::vector<std::string> order;
  for (const Row& row : tableOrder(rows)) order.push_back(row.stream + row.program);
  EXPECT_EQ(order, (std::vector<std::string>{"s1c", "s1d", "s1a", "s1b", "s0b", "s0a"}));
}

TEST(TableOrder, RunsWithAProblemAfterCompleteRuns) {
  // The lowest score of the three, so by score alone this row would come first.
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
  // ordered_json keeps the keys in document order; the plain json type sorts them, and the
  // comparison with columnNames() would then fail.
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
  // The byte 0xff cannot occur in UTF-8, and accept() refuses a string holding it, so the writer
  // has to replace or escape it. The hex escape ends at the dot, which is not a hex digit.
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
  // A fourth read must fail: the report is the header and two rows, with no blank line after them.
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_EQ(header,
            "stream,program,numbers,answers,scored,coverage,mean_width,median_width,"
            "interval_score,longest_miss_run,latency_p50_us,latency_p99_us,problem,key,column,"
            "alpha,decimals,version");
  // No key and no column: the streams are not a table's.
  const std::string asked = std::string(",,,0.1,0,") + NUMBERSTREAM_VERSION;
  // The comma after 40 ends the latency, so the empty field before the first comma of asked is the
  // problem. Whole doubles lose their point: 2.0 is written as 2.
  EXPECT_EQ(first, "walk:10,echo,5,5,4,0.75,2.5,2,27.5,1,12.5,40," + asked);
  EXPECT_EQ(
      second,
      "\"a,b.txt\",fake,5,5,0,,,,,0,,,\"malformed answer to number 2: \"\"x, y\"\"\"" + asked);
}

TEST(CsvReport, NumbersReadBackExactly) {
  EXPECT_EQ(shortestDouble(0.1), "0.1");
  EXPECT_EQ(shortestDouble(2.0 / 3.0), "0.6666666666666666");
  // 2 to the 64th is written out in 20 digits; 1.8446744073709552e+19 would take 22 characters.
  EXPECT_EQ(shortestDouble(0x1p64), "18446744073709551616");
  EXPECT_EQ(std::stod(shortestDouble(1.0 / 7.0)), 1.0 / 7.0);
}

// Blank lines are kept as empty strings, but a final line feed adds no entry, so back() is the
// last written line.
std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  return all;
}

TEST(TableReport, ABlankLineBetweenStreamsAndAlphaUnderneath) {
  std::vector<std::string> starts;
  for (const std::string& line : linesOf(tableReport(
           {rowOf("s1", "a", 2.0), rowOf("s1", "b", 1.0), rowOf("s2", "a", 1.0)}, {false, 0.2}))) {
    // On a blank line substr(0, 4) gives an empty string and does not throw, since position 0
    // equals the size.
    starts.push_back(line.substr(0, 4));
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"stre", "s1  ", "s1  ", "", "s2  ", "", "lowe"}));
  // The factor is 2 / alpha: 2 / 0.2 = 10.
  EXPECT_EQ(linesOf(tableReport({rowOf("s1", "a", 2.0)}, {false, 0.2})).back(),
            "lower interval_score is better: the width, plus 10 times the distance of a miss "
            "(alpha 0.2)");
}

struct TableCase {
  bool wide;
  std::vector<std::string> headings;
};

TEST(TableReport, AlignedColumnsSortedRowsAndDashesForTheUnknown) {
  const TableCase cases[] = {
      {false,
       {"stream", "program", "scored", "coverage", "mean_width", "interval_score", "miss_run",
        "problem"}},
      {true,
       {"stream", "program", "numbers", "answers", "scored", "coverage", "mean_width",
        "median_width", "interval_score", "miss_run", "p50_us", "p99_us", "problem"}},
  };
  Row broken = rowOf("walk:10", "hangs", std::nullopt);
  broken.problem = "no answer to number 1 within 0.2 s";
  for (const TableCase& c : cases) {
    const std::vector<std::string> all = linesOf(tableReport(
        {rowOf("walk:10", "wide", 120.0), broken, rowOf("walk:10", "narrow", 27.5)}, {c.wide}));
    ASSERT_GE(all.size(), 4u);
    std::istringstream headingLine(all[0]);
    std::vector<std::string> headings;
    // Splitting at white space works because no heading contains a space.
    for (std::string word; headingLine >> word;) headings.push_back(word);
    EXPECT_EQ(headings, c.headings);
    EXPECT_NE(all[1].find("narrow"), std::string::npos);
    EXPECT_NE(all[2].find("wide"), std::string::npos);
    EXPECT_NE(all[3].find("hangs"), std::string::npos);
    // Right-aligned numbers end in the same column in every row.
    const std::size_t scoreEnd =
        all[0].find("interval_score") + std::string("interval_score").size();
    // scoreEnd is one past the heading's last character, so the four characters of 27.5 start at
    // scoreEnd - 4.
    EXPECT_EQ(all[1].substr(scoreEnd - 4, 4), "27.5");
    EXPECT_EQ(all[2].substr(scoreEnd - 5, 5), "120.0");
    EXPECT_EQ(all[3].substr(scoreEnd - 1, 1), "-");
    EXPECT_NE(all[1].find("75.0%"), std::string::npos);
    // The wide table holds the problem in its row; the narrow one refers to
    // it by a number and writes it out under the table.
    const std::string problem = "no answer to number 1 within 0.2 s";
    if (c.wide) {
      EXPECT_EQ(all[3].substr(all[3].size() - problem.size()), problem);
    } else {
      EXPECT_EQ(all[3].substr(all[3].size() - 3), "[1]");
      EXPECT_EQ(all[5], "[1] walk:10  hangs: " + problem);
    }
  }
}

TEST(TableReport, TheNarrowTableFitsOneHundredColumns) {
  // Names as long as the built-in ones, the widest numbers, a long problem.
  Row huge = rowOf("constant:10000000", "flatband-1000", 1.8446744073709552e19);
  huge.numbers = huge.answers = 10000000;
  huge.score.scored = 9999999;
  huge.score.meanWidth = huge.score.medianWidth = 1.8446744073709552e19;
  huge.score.longestMissRun = 9999999;
  huge.latency.p99Us = 5000000;
  Row broken = rowOf("seasonal:10000000", "slopecast", 123456.7);
  broken.problem = "malformed answer to number 9999999: \"" + std::string(256, 'x') + "\"";
  for (const std::string& line : linesOf(tableReport({huge, broken}, {}))) {
    if (line.rfind("[1]", 0) == 0) continue;  // the note is as long as the problem
    EXPECT_LE(line.size(), 100u) << line;
  }
}

TEST(TableReport, QuantitiesKeepOneDigitMoreThanTheData) {
  // Decimal data (--decimals 2): widths of 0.02 must not show as 0.0.
  Row decimal = rowOf("prices.txt", "p", 0.0456);
  decimal.score.meanWidth = 0.02;
  decimal.score.medianWidth = 0.0149;
  decimal.decimals = 2;
  // The wide table is needed for 0.015, as median_width is not in the narrow one. Each row rounds
  // by its own decimals: three places for the first, one for the second.
  const std::string table =
      tableReport({decimal, rowOf("walk:10", "q", 27.25)}, TableSettings{true, 0.1});
  for (const char* cell : {"0.020", "0.015", "0.046", "27.2"}) {
    EXPECT_NE(table.find(cell), std::string::npos) << cell << "\n" << table;
  }
  // The search for 27.2 above would also succeed inside 27.25, so the longer form has to be ruled
  // out separately.
  EXPECT_EQ(table.find("27.25"), std::string::npos) << table;  // one decimal for whole data
}

}  // namespace
}  // namespace bandscore
