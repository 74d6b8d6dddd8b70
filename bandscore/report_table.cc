#include <cmath>
#include <cstdio>

#include "bandscore/report.h"

namespace bandscore {

namespace {

// One decimal more than the stream's numbers have (at least one) for
// ordinary sizes, three significant digits in exponent form for the huge ones
// (a band of the whole 64-bit range).
std::string quantity(const std::optional<double>& x, unsigned decimals) {
  if (!x.has_value()) return "-";
  char text[80];
  if (std::fabs(*x) >= 1e9) {
    std::snprintf(text, sizeof text, "%.3g", *x);
  } else {
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals + 1), *x);
  }
  return text;
}

std::string percent(const std::optional<double>& share) {
  if (!share.has_value()) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * *share);
  return text;
}

std::string microseconds(const std::optional<double>& x) {
  if (!x.has_value()) return "-";
  char text[40];
  std::snprintf(text, sizeof text, "%.0f", *x);
  return text;
}

std::vector<std::string> cells(const Row& row) {
  return {row.stream,
          row.program,
          std::to_string(row.numbers),
          std::to_string(row.answers),
          std::to_string(row.score.scored),
          percent(row.score.coverage),
          quantity(row.score.meanWidth, row.decimals),
          quantity(row.score.medianWidth, row.decimals),
          quantity(row.score.intervalScore, row.decimals),
          std::to_string(row.score.longestMissRun),
          microseconds(row.latency.p50Us),
          microseconds(row.latency.p99Us),
          row.problem.value_or("-")};
}

// Text columns (stream, program, problem) are aligned left, numbers right.
bool alignedLeft(std::size_t column, std::size_t columns) {
  return column < 2 || column + 1 == columns;
}

std::string joined(const std::vector<std::string>& line, const std::vector<std::size_t>& widths) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::string padding(widths[i] - line[i].size(), ' ');
    if (i > 0) out += "  ";
    if (i + 1 == line.size()) {
      out += line[i];  // the last column takes no trailing blanks
    } else {
      out += alignedLeft(i, line.size()) ? line[i] + padding : padding + line[i];
    }
  }
  return out + "\n";
}

// The json names, two of them shortened to keep the table narrow.
std::vector<std::string> headings() {
  return {"stream",   "program",    "numbers",      "answers",        "scored",
          "coverage", "mean_width", "median_width", "interval_score", "miss_run",
          "p50_us",   "p99_us",     "problem"};
}

}  // namespace

std::string tableReport(const std::vector<Row>& rows) {
  const std::vector<Row> ordered = tableOrder(rows);
  std::vector<std::vector<std::string>> lines = {headings()};
  for (const Row& row : ordered) lines.push_back(cells(row));
  std::vector<std::size_t> widths(lines[0].size(), 0);
  for (const auto& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
  }
  // A blank line between streams.
  std::string out = joined(lines[0], widths);
  for (std::size_t r = 0; r < ordered.size(); ++r) {
    if (r > 0 && ordered[r].stream != ordered[r - 1].stream) out += "\n";
    out += joined(lines[r + 1], widths);
  }
  return out;
}

}  // namespace bandscore
