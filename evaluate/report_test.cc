/*
 * Checks both reports against one small evaluation made by hand: two streams, two methods and
 * three runs of the coverage check. The markdown test looks for exact pieces of text and the csv
 * test for exact lines, so a change to the fixture or to a format has to be carried into the
 * expected strings. One run has a problem and one stream has no known best score, which brings out
 * the marks and the empty cells.
 */
#include "evaluate/report.h"

#include <gtest/gtest.h>

namespace evaluate {
namespace {

// One width serves as both mean and median. The count is 101 for every row, also on nile, whose
// summary says 100: the csv lines show the row's own count.
scoring::Row row(const std::string& stream, const std::string& program, double coverage,
                 double width, double score) {
  scoring::Row r;
  r.stream = stream;
  r.program = program;
  r.numbers = r.answers = 101;
  r.score.scored = 100;
  r.score.coverage = coverage;
  r.score.meanWidth = width;
  r.score.medianWidth = width;
  r.score.intervalScore = score;
  r.score.longestMissRun = 2;
  return r;
}

Evaluation smallEvaluation() {
  Evaluation evaluation;
  evaluation.coverage = 0.9;
  evaluation.length = 101;
  evaluation.seed = 3;
  evaluation.streams = {{"walk", 101, 600.0, "a note"}, {"nile", 100, std::nullopt, ""}};
  evaluation.rows = {row("walk", "aci-last", 0.9, 500.0, 660.0),
                     row("walk", "adaptband -c 0.9", 0.91, 480.0, 630.0),
                     row("nile", "aci-last", 0.88, 300.0, 700.5),
                     row("nile", "adaptband -c 0.9", 0.5, 10.0, 650.25)};
  // Marks the last row, the adaptband run on nile, so the order of the rows above matters. Its
  // 650.25 is below the 700.5 of aci-last, which shows that a stopped run is not taken as the
  // best.
  evaluation.rows.back().problem = "no answer to number 51 within 5 s";
  evaluation.rows.back().errorTail = {"Traceback (most recent call last):", "ValueError"};
  // One run within the tolerance, one outside it, and one with coverage 1 and width 0.
  evaluation.sweep = {{"adaptband -c {P}", 0.8, "101 numbers", 0.015,
                       row("walk", "adaptband -c 0.8", 0.79, 1.0, 1.0)},
                      {"adaptband -c {P}", 0.95, "101 numbers", 0.015,
                       row("walk", "adaptband -c 0.95", 0.93, 1.0, 1.0)},
                      {"adaptband -c {P}", 0.5, "101 numbers", 0.015,
                       row("walk", "adaptband -c 0.5", 1.0, 0.0, 0.0)}};
  evaluation.notes = {"bandwrap not found beside evaluate nor on PATH: left out"};
  return evaluation;
}

TEST(Report, MarkdownShowsTheBestAndTheProblems) {
  const std::string text = markdownReport(smallEvaluation());
  // Each piece is searched for on its own, so their order in the report is not checked here.
  // 650.25 is exact in binary, and the tie goes to the even digit: 650.2.
  const char* const expected[] = {
      // Summary: the best complete run of each stream in bold; a run with a
      // problem is marked and never the best.
      "| method | walk | nile |\n|---|---:|---:|\n",
      "| aci-last | 660.0 | **700.5** |\n",
      "| adaptband -c 0.9 | **630.0** | 650.2 (!) |\n",
      // Coverage.
      "| adaptband -c 0.9 | 91.0 | 50.0 (!) |\n",
      // Over the best reference: 630 / 660 on walk; nile's run had a problem.
      "| program | walk | nile |\n|---|---:|---:|\n| adaptband -c 0.9 | **0.955** | 0.928 (!) |\n",
      // The best band: only for streams with a known law.
      "| walk | 600.0 | adaptband -c 0.9 | 630.0 | 1.05 |\n",
      "\nwalk: a note.\n",
      // Coverage check: 79.0 is within 1.5 points of 80, 93.0 is not of 95.
      "### 101 numbers (within 1.5 points)\n",
      "| adaptband -c P | 0.8 | 79.0 |\n",
      "| adaptband -c P | 0.95 | _93.0*_ |\n",
      // Held always with width 0: no flag.
      "| adaptband -c P | 0.5 | 100.0 (w0) |\n",
      // Each stream, best first.
      "### walk (101 numbers)\n",
      "- adaptband -c 0.9 on nile: no answer to number 51 within 5 s\n",
      "- bandwrap not found beside evaluate nor on PATH: left out\n",
      // What the program with a problem wrote on standard error.
      ("```text\nstandard error of adaptband -c 0.9 on nile:\n"
       "  Traceback (most recent call last):\n  ValueError\n```\n"),
  };
  for (const char* piece : expected) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin\n" << text;
  }
  // The space after the last bar matters: the headings also hold "| nile |", but there a line end
  // follows.
  EXPECT_EQ(text.find("| nile | "), std::string::npos) << "nile has no best band";
  // On walk 630 must come before 660. If the first piece were missing, find would give npos and
  // the check would fail too.
  EXPECT_LT(text.find("| adaptband -c 0.9 | 91.0 | 480.0 | 630.0 | 2 |"),
            text.find("| aci-last | 90.0 | 500.0 | 660.0 | 2 |"));
}

TEST(Report, CsvHasOneLineARun) {
  const std::string text = csvReport(smallEvaluation());
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(text.rfind("table,stream,numbers,method,target,coverage,mean_width,median_width,"
                       "interval_score,longest_miss_run,best_possible,problem\n",
                       0),
            0u);
  // The leading line end pins the match to the start of a line. After the best score of 600 comes
  // an empty problem.
  EXPECT_NE(text.find("\ncompare,walk,101,aci-last,0.9,0.9,500,500,660,2,600,\n"),
            std::string::npos)
      << text;
  // The two commas after the miss run of 2 enclose the empty best score of nile.
  EXPECT_NE(text.find("\ncompare,nile,101,adaptband -c 0.9,0.9,0.5,10,10,650.25,2,,"
                      "no answer to number 51 within 5 s\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\ncoverage 101 numbers,walk,101,adaptband -c 0.95,0.95,0.93,1,1,1,2,,\n"),
            std::string::npos)
      << text;
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // The heading, four compared runs and three of the coverage check.
  EXPECT_EQ(lines, 1u + 4u + 3u);
}

}  // namespace
}  // namespace evaluate
