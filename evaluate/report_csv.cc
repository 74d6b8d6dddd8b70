/*
 * Writes an evaluation as csv: a heading, a line for each compared run, then one for each run of
 * the coverage check. Both kinds go through the same line builder, so their columns must stay in
 * the order of the heading. The first column tells them apart.
 */
#include "evaluate/report.h"
#include "scoring/report_fields.h"

namespace evaluate {

namespace {

using scoring::csvField;

// The shortest text that reads back as the same double; empty when unset.
std::string number(const std::optional<double>& value) {
  // An unset figure gives an empty field, not 0, so a reader can tell it from a real 0.
  return value ? scoring::shortestDouble(*value) : "";
}

std::string line(const std::string& table, const scoring::Row& row, double target,
                 const std::optional<double>& best) {
  return csvField(table) + "," + csvField(row.stream) + "," + std::to_string(row.numbers) + "," +
         csvField(row.program) + "," + number(target) + "," + number(row.score.coverage) + "," +
         number(row.score.meanWidth) + "," + number(row.score.medianWidth) + "," +
         number(row.score.intervalScore) + "," + std::to_string(row.score.longestMissRun) + "," +
         number(best) + "," + csvField(row.problem.value_or("")) + "\n";
}

}  // namespace

std::string csvReport(const Evaluation& evaluation) {
  std::string text =
      "table,stream,numbers,method,target,coverage,mean_width,median_width,interval_score,"
      "longest_miss_run,best_possible,problem\n";
  for (const scoring::Row& row : evaluation.rows) {
    // Stays unset, and so prints empty, when the run's stream has no known best score.
    std::optional<double> best;
    for (const StreamSummary& stream : evaluation.streams) {
      if (stream.name == row.stream) best = stream.bestScore;
    }
    text += line("compare", row, evaluation.coverage, best);
  }
  for (const SweepRow& row : evaluation.sweep) {
    text += line("coverage " + row.group, row.row, row.target, std::nullopt);
  }
  return text;
}

}  // namespace evaluate
