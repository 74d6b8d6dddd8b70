#include <charconv>

#include "bandscore/report.h"

namespace bandscore {

namespace {

// A field quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string optionalField(const std::optional<double>& x) {
  return x.has_value() ? shortestDouble(*x) : "";
}

}  // namespace

const std::vector<std::string>& columnNames() {
  static const std::vector<std::string> names = {
      "stream",         "program",        "numbers",      "answers",        "scored",
      "coverage",       "mean_width",     "median_width", "interval_score", "longest_miss_run",
      "latency_p50_us", "latency_p99_us", "problem"};
  return names;
}

std::string shortestDouble(double x) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

std::string csvReport(const std::vector<Row>& rows) {
  std::string out;
  const std::vector<std::string>& names = columnNames();
  for (std::size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : ",") + names[i];
  out += "\n";
  for (const Row& row : rows) {
    const std::vector<std::string> fields = {csvField(row.stream),
                                             csvField(row.program),
                                             std::to_string(row.numbers),
                                             std::to_string(row.answers),
                                             std::to_string(row.score.scored),
                                             optionalField(row.score.coverage),
                                             optionalField(row.score.meanWidth),
                                             optionalField(row.score.medianWidth),
                                             optionalField(row.score.intervalScore),
                                             std::to_string(row.score.longestMissRun),
                                             optionalField(row.latency.p50Us),
                                             optionalField(row.latency.p99Us),
                                             row.problem.has_value() ? csvField(*row.problem) : ""};
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : ",") + fields[i];
    out += "\n";
  }
  return out;
}

}  // namespace bandscore
