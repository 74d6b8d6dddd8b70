/*
 * Builds the markdown report as one string, section by section, from the rows of the evaluation.
 * Small helpers format figures and table rows; others find the row for a stream and a method by
 * name, and the table builders combine the two. A figure that does not exist shows as "-", so each
 * table row keeps its full number of cells. The sections on coverage at each P and on problems
 * return empty text when they have nothing to show, and so vanish with their headings.
 */
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "bandscore/error_tails.h"
#include "evaluate/aci.h"
#include "evaluate/center.h"
#include "evaluate/quantile_tracker.h"
#include "evaluate/reference_method.h"
#include "evaluate/report.h"
#include "evaluate/residual_quantiles.h"

namespace evaluate {

namespace {

std::string format(const char* pattern, double value) {
  // The pattern must take exactly one double. snprintf stops at the buffer's size, so a longer
  // text is cut to 63 characters.
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// A share of 0.91 gives "91.0"; the percent sign is left to the headings and the prose.
std::string percent(double share) { return format("%.1f", 100.0 * share); }

// A command template shown with P for {P}.
std::string withP(std::string text) {
  // The search goes on from the P just put in, which cannot begin another {P}, so the loop ends.
  // "adaptband -c {P}" becomes "adaptband -c P".
  for (std::size_t at = text.find("{P}"); at != std::string::npos; at = text.find("{P}", at)) {
    text.replace(at, 3, "P");
  }
  return text;
}

// The cells {"a", "b"} give "| a | b |" and a line end.
std::string tableRow(const std::vector<std::string>& cells) {
  std::string line = "|";
  for (const std::string& cell : cells) line += " " + cell + " |";
  return line + "\n";
}

// The heading row and the alignment row: the first column and the last
// leftText ones left (text), the rest right (figures).
std::string tableHead(const std::vector<std::string>& headings, std::size_t leftText = 0) {
  std::string separator = "|---|";
  for (std::size_t i = 1; i < headings.size(); ++i) {
    // With six headings and leftText 1, only i = 5 reaches 6, so the last column is left and
    // columns 1 to 4 are right. With leftText 0 no i in the loop reaches the size.
    separator += i + leftText >= headings.size() ? "---|" : "---:|";
  }
  return tableRow(headings) + separator + "\n";
}

// The method names in the order they first appear.
std::vector<std::string> methodsOf(const std::vector<bandscore::Row>& rows) {
  std::vector<std::string> methods;
  for (const bandscore::Row& row : rows) {
    bool known = false;
    // The scan is linear, but it keeps the order of the rows, which a sorted set would lose; that
    // order becomes the order of the table's lines.
    for (const std::string& method : methods) known = known || method == row.program;
    if (!known) methods.push_back(row.program);
  }
  return methods;
}

const bandscore::Row* findRow(const std::vector<bandscore::Row>& rows, const std::string& stream,
                              const std::string& method) {
  // The first match wins. The pointer leads into rows, so it holds only while that vector lives
  // unchanged; null means the method has no run on the stream.
  for (const bandscore::Row& row : rows) {
    if (row.stream == stream && row.program == method) return &row;
  }
  return nullptr;
}

// The best (lowest) interval score of the complete runs on the stream.
std::optional<double> bestScoreOn(const std::vector<bandscore::Row>& rows,
                                  const std::string& stream) {
  std::optional<double> best;
  for (const bandscore::Row& row : rows) {
    // A stopped run is scored only on what it answered, so its score does not compare with that of
    // a complete run.
    if (row.stream != stream || row.problem || !row.score.intervalScore) continue;
    if (!best || *row.score.intervalScore < *best) best = row.score.intervalScore;
  }
  return best;
}

// A cell of the summary: the score, bold when it is the stream's best, with
// a mark when the run had a problem.
std::string scoreCell(const bandscore::Row* row, std::optional<double> best) {
  if (row == nullptr || !row->score.intervalScore) return "-";
  const std::string text = format("%.1f", *row->score.intervalScore);
  // Tested before the bold case, so a stopped run is never bold, even if its score equals the
  // best.
  if (row->problem) return text + " (!)";
  // Exact equality works here because best is a copy of one row's score, not a computed value.
  // Methods that tie are all bold.
  if (best && *row->score.intervalScore == *best) return "**" + text + "**";
  return text;
}

std::string coverageCell(const bandscore::Row* row) {
  if (row == nullptr) return "-";
  // Without a coverage the mark stands alone, so a run that failed before any score still differs
  // from one that is merely missing.
  if (!row->score.coverage) return row->problem ? "(!)" : "-";
  return percent(*row->score.coverage) + (row->problem ? " (!)" : "");
}

// Fixes the column order as that of evaluation.streams. The tables that use it must push their
// cells in a loop over the same list.
std::vector<std::string> streamHeadings(const Evaluation& evaluation, const char* first) {
  std::vector<std::string> headings = {first};
  for (const StreamSummary& stream : evaluation.streams) headings.push_back(stream.name);
  return headings;
}

std::string summaryTables(const Evaluation& evaluation) {
  const std::vector<std::string> methods = methodsOf(evaluation.rows);
  std::string text = "## Interval score\n\n";
  text += "Mean interval score at alpha = " + format("%g", alphaFor(evaluation.coverage)) +
          " (lower is better); the best of each stream in bold.\n\n";
  text += tableHead(streamHeadings(evaluation, "method"));
  for (const std::string& method : methods) {
    // The cells start with the method's name and then get one for each stream, also where the
    // method has no run: findRow gives null there and the cell shows "-".
    std::vector<std::string> cells = {method};
    for (const StreamSummary& stream : evaluation.streams) {
      cells.push_back(scoreCell(findRow(evaluation.rows, stream.name, method),
                                bestScoreOn(evaluation.rows, stream.name)));
    }
    text += tableRow(cells);
  }
  text += "\n## Coverage\n\nPercent of bands that held the next number (the aim: " +
          percent(evaluation.coverage) + ").\n\n";
  text += tableHead(streamHeadings(evaluation, "method"));
  for (const std::string& method : methods) {
    std::vector<std::string> cells = {method};
    for (const StreamSummary& stream : evaluation.streams) {
      cells.push_back(coverageCell(findRow(evaluation.rows, stream.name, method)));
    }
    text += tableRow(cells);
  }
  return text;
}

bool isReference(const std::string& method) {
  // The name must match exactly. Whatever matches no reference counts as a program and gets its
  // own line in the ratio table.
  for (const ReferenceMethod& reference : referenceMethods()) {
    if (reference.name == method) return true;
  }
  return false;
}

// The best (lowest) interval score of the reference methods on the stream.
std::optional<double> bestReferenceOn(const std::vector<bandscore::Row>& rows,
                                      const std::string& stream) {
  std::optional<double> best;
  for (const bandscore::Row& row : rows) {
    if (row.stream != stream || !isReference(row.program) || !row.score.intervalScore) continue;
    if (!best || *row.score.intervalScore < *best) best = row.score.intervalScore;
  }
  return best;
}

// Each program's score over the best reference's: below 1, it beats all six.
std::string referenceRatioTable(const Evaluation& evaluation) {
  std::string text = "\n## Against the best reference\n\n";
  text +=
      "Each program's interval score divided by the best of the six reference methods on the "
      "same stream: below 1 (in bold) it beats every one of them.\n\n";
  text += tableHead(streamHeadings(evaluation, "program"));
  for (const std::string& method : methodsOf(evaluation.rows)) {
    if (isReference(method)) continue;
    std::vector<std::string> cells = {method};
    for (const StreamSummary& stream : evaluation.streams) {
      const bandscore::Row* row = findRow(evaluation.rows, stream.name, method);
      const std::optional<double> best = bestReferenceOn(evaluation.rows, stream.name);
      // A best of 0, as when each band is exactly the next number of a constant stream, allows no
      // ratio, so the cell shows "-" and nothing is divided by zero.
      if (row == nullptr || !row->score.intervalScore || !best || *best <= 0.0) {
        cells.push_back("-");
        continue;
      }
      const double ratio = *row->score.intervalScore / *best;
      std::string cell = format("%.3f", ratio);
      // A stopped run keeps its ratio but gets the mark in place of the bold. The bold goes by the
      // unrounded ratio: 0.9996 prints as 1.000 and is still bold.
      if (row->problem) {
        cell += " (!)";
      } else if (ratio < 1.0) {
        cell = "**" + cell + "**";
      }
      cells.push_back(cell);
    }
    text += tableRow(cells);
  }
  return text;
}

std::string bestBandTable(const Evaluation& evaluation) {
  std::string text = "\n## Against the best possible band\n\n";
  text +=
      "For the generators whose law is known: the expected interval score of the best band "
      "an oracle that knows the law can answer, and the best method's score over it.\n\n";
  text += tableHead({"stream", "best possible", "best method", "its score", "ratio"});
  for (const StreamSummary& stream : evaluation.streams) {
    if (!stream.bestScore) continue;
    const std::optional<double> best = bestScoreOn(evaluation.rows, stream.name);
    std::string method = "-";
    for (const bandscore::Row& row : evaluation.rows) {
      // best is tested first because two unset optionals compare equal: without that test a run
      // with no score would be named the best method. On a tie the earliest row is named.
      if (best && row.stream == stream.name && !row.problem && row.score.intervalScore == best) {
        method = row.program;
        break;
      }
    }
    // With 600 possible and 630 reached the ratio is 630 / 600, shown as 1.05. If no complete run
    // has a score, the last three cells show "-".
    text += tableRow({stream.name, format("%.1f", *stream.bestScore), method,
                      best ? format("%.1f", *best) : "-",
                      best ? format("%.2f", *best / *stream.bestScore) : "-"});
  }
  // The notes need a second loop, after the table: text between its rows would end the table.
  for (const StreamSummary& stream : evaluation.streams) {
    if (stream.bestScore && !stream.bestNote.empty()) {
      text += "\n" + stream.name + ": " + stream.bestNote + ".\n";
    }
  }
  return text;
}

// The coverage check: one table a group of streams, one row a program and P.
std::string sweepTables(const Evaluation& evaluation) {
  if (evaluation.sweep.empty()) return "";
  std::string text = "\n## Coverage at each P\n\n";
  text +=
      "Percent of bands that held the next number; a cell in italics with a * lies farther "
      "from P than the group's tolerance; (w0): every band held and most had width 0, which no "
      "band can better (a constant stream), so it is not flagged.\n";
  std::vector<std::string> groups;
  for (const SweepRow& row : evaluation.sweep) {
    bool known = false;
    for (const std::string& group : groups) known = known || group == row.group;
    if (!known) groups.push_back(row.group);
  }
  for (const std::string& group : groups) {
    std::vector<std::string> streams;
    // The pairs of program and P in the order they first appear. The map below sorts its keys, so
    // it cannot give that order itself.
    std::vector<std::pair<std::string, double>> lines;
    double tolerance = 0.0;
    // For each pair of program and P, the row of each stream. The pointers lead into
    // evaluation.sweep, which outlives this function's use of them.
    std::map<std::pair<std::string, double>, std::map<std::string, const SweepRow*>> cells;
    for (const SweepRow& row : evaluation.sweep) {
      if (row.group != group) continue;
      // The group's last row decides, so the rows of one group need to carry the same tolerance.
      tolerance = row.tolerance;
      bool knownStream = false;
      for (const std::string& s : streams) knownStream = knownStream || s == row.row.stream;
      if (!knownStream) streams.push_back(row.row.stream);
      const std::pair<std::string, double> line{row.program, row.target};
      // The lookup has to come before the assignment below, which creates the entry: afterwards
      // the pair would look known and get no line in the table.
      if (cells.find(line) == cells.end()) lines.push_back(line);
      // A later row for the same program, P and stream replaces the earlier one.
      cells[line][row.row.stream] = &row;
    }
    text += "\n### " + group + " (within " + format("%g", 100.0 * tolerance) + " points)\n\n";
    std::vector<std::string> headings = {"program", "P"};
    headings.insert(headings.end(), streams.begin(), streams.end());
    text += tableHead(headings);
    for (const auto& line : lines) {
      std::vector<std::string> row = {withP(line.first), format("%g", line.second)};
      for (const std::string& s : streams) {
        // For a stream this pair was not run on, the subscript adds a null pointer, which the next
        // test turns into "-".
        const SweepRow* cell = cells[line][s];
        if (cell == nullptr || !cell->row.score.coverage) {
          row.push_back(coverageCell(cell == nullptr ? nullptr : &cell->row));
          continue;
        }
        const double coverage = *cell->row.score.coverage;
        std::string value = coverageCell(&cell->row);
        // Tested before the tolerance: a coverage of 1 at P = 0.5 would otherwise be flagged. An
        // unset median width does not equal 0, so it gets no (w0).
        if (coverage == 1.0 && cell->row.score.medianWidth == 0.0) {
          value += " (w0)";
        } else if (std::fabs(coverage - line.second) > tolerance) {
          // At P = 0.95 and a tolerance of 0.015, a coverage of 0.93 is 0.02 away and gives
          // "_93.0*_"; 0.79 at P = 0.8 is 0.01 away and stays plain.
          value = "_" + value + "*_";
        }
        row.push_back(value);
      }
      text += tableRow(row);
    }
  }
  return text;
}

// Every run that was stopped, with its problem.
std::string problemList(const Evaluation& evaluation) {
  std::string text;
  // Appends to the text above by reference, and only for a row with a problem, so the loops can
  // pass every row and the text stays empty when nothing failed.
  const auto add = [&text](const bandscore::Row& row, const std::string& what) {
    if (row.problem) text += "- " + what + " on " + row.stream + ": " + *row.problem + "\n";
  };
  for (const bandscore::Row& row : evaluation.rows) add(row, row.program);
  for (const SweepRow& row : evaluation.sweep) {
    add(row.row,
        withP(row.program) + " at P = " + format("%g", row.target) + " (" + row.group + ")");
  }
  if (text.empty()) return "";
  // The compared runs and those of the coverage check are joined, so one call collects the error
  // output of both.
  std::vector<bandscore::Row> all = evaluation.rows;
  for (const SweepRow& row : evaluation.sweep) all.push_back(row.row);
  std::string tails = bandscore::errorTails(all);
  // If the text is empty or only line ends, the search gives npos and erase clears it all; the
  // test below then leaves out the whole block.
  tails.erase(0, tails.find_first_not_of('\n'));
  // The closing fence must start its own line, so a line end is added when the text lacks one.
  // back() is reached only when the text is not empty.
  if (!tails.empty()) text += "\n```text\n" + tails + (tails.back() == '\n' ? "" : "\n") + "```\n";
  return "\n## Problems\n\n" + text;
}

std::string optionalCell(const std::optional<double>& value, const char* pattern) {
  return value ? format(pattern, *value) : "-";
}

std::string perStreamTables(const Evaluation& evaluation) {
  std::string text = "\n## Each stream\n";
  // Ordered once for all streams; the loop below only skips the rows of other streams, so the
  // order within a stream is kept.
  const std::vector<bandscore::Row> ordered = bandscore::tableOrder(evaluation.rows);
  for (const StreamSummary& stream : evaluation.streams) {
    text += "\n### " + stream.name + " (" + std::to_string(stream.length) + " numbers)\n\n";
    // The 1 makes the last column, the problem, left aligned as text.
    text += tableHead(
        {"method", "coverage %", "mean width", "interval score", "longest miss run", "problem"}, 1);
    for (const bandscore::Row& row : ordered) {
      if (row.stream != stream.name) continue;
      text += tableRow(
          {row.program, row.score.coverage ? percent(*row.score.coverage) : std::string("-"),
           optionalCell(row.score.meanWidth, "%.1f"), optionalCell(row.score.intervalScore, "%.1f"),
           std::to_string(row.score.longestMissRun), row.problem.value_or("")});
    }
  }
  return text;
}

}  // namespace

std::string markdownReport(const Evaluation& evaluation) {
  std::string text = "# Evaluation\n\n";
  // The settings of the references are printed from the constants themselves, so the paragraph
  // follows when one of them changes.
  text += "P = " + format("%g", evaluation.coverage) + "; generators at " +
          std::to_string(evaluation.length) + " numbers, seed " + std::to_string(evaluation.seed) +
          ". References: aci (gamma " + format("%g", kAciStep) + ", the last " +
          std::to_string(kAciWindow) + " scores), tracking (lr " + format("%g", kTrackerRate) +
          ", step by the range of the last " + std::to_string(kTrackerRecent) +
          " scores), residual (quantiles of the last " + std::to_string(kResidualWindow) +
          " residuals), each on the last value (-last) and on Holt (-holt, level weight " +
          format("%g", kHoltLevelWeight) + ", trend weight " + format("%g", kHoltTrendWeight) +
          "). (!) marks a run that was stopped by a problem: it is scored on what it answered.\n\n";
  // This section starts directly with its heading and relies on the blank line that ends the
  // paragraph above. The later ones bring their own leading line end, so they can be reordered
  // among themselves.
  text += summaryTables(evaluation);
  text += referenceRatioTable(evaluation);
  text += bestBandTable(evaluation);
  text += sweepTables(evaluation);
  text += perStreamTables(evaluation);
  text += problemList(evaluation);
  if (!evaluation.notes.empty()) {
    text += "\n## Notes\n\n";
    for (const std::string& note : evaluation.notes) text += "- " + note + "\n";
  }
  return text;
}

}  // namespace evaluate
