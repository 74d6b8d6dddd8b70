// The columns of every report: what each holds, how the table heads, aligns
// and writes it, and which of them the default (narrow) table shows.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "bandscore/report.h"

namespace bandscore {

namespace {

Cell text(const std::string& value) { return {Cell::Kind::text, value, 0, 0}; }

Cell count(std::size_t value) { return {Cell::Kind::count, "", value, 0}; }

Cell real(const std::optional<double>& value) {
  if (!value.has_value()) return {};
  return {Cell::Kind::real, "", 0, *value, 0};
}

// A width or a score, in the units of a stream whose numbers have so many
// digits after the point.
Cell quantityIn(const std::optional<double>& value, unsigned decimals) {
  Cell cell = real(value);
  cell.decimals = decimals;
  return cell;
}

Cell optionalText(const std::optional<std::string>& value) {
  return value.has_value() ? text(*value) : Cell{};
}

Cell problem(const Row& row) { return optionalText(row.problem); }

std::string plain(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::null:
      return "-";
    case Cell::Kind::text:
      return cell.text;
    case Cell::Kind::count:
      return std::to_string(cell.count);
    case Cell::Kind::real:
      return shortestDouble(cell.real);
  }
  return "-";
}

// One decimal more than the stream's numbers have for ordinary sizes, three
// significant digits in exponent form for the huge ones (a band of the whole
// 64-bit range).
std::string quantity(const Cell& cell) {
  if (cell.kind != Cell::Kind::real) return plain(cell);
  char buffer[40];
  if (std::fabs(cell.real) >= 1e6) {
    std::snprintf(buffer, sizeof buffer, "%.3g", cell.real);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(cell.decimals + 1), cell.real);
  }
  return buffer;
}

std::string percent(const Cell& cell) {
  if (cell.kind != Cell::Kind::real) return plain(cell);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", 100.0 * cell.real);
  return buffer;
}

std::string microseconds(const Cell& cell) {
  if (cell.kind != Cell::Kind::real) return plain(cell);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.0f", cell.real);
  return buffer;
}

}  // namespace

const std::vector<Column>& columns() {
  using A = Align;
  constexpr Shown always = Shown::always;
  constexpr Shown wide = Shown::whenWide;
  static const std::vector<Column> all = {
      {"stream", "stream", A::left, always, [](const Row& r) { return text(r.stream); }, plain},
      {"program", "program", A::left, always, [](const Row& r) { return text(r.program); }, plain},
      {"numbers", "numbers", A::right, wide, [](const Row& r) { return count(r.numbers); }, plain},
      {"answers", "answers", A::right, wide, [](const Row& r) { return count(r.answers); }, plain},
      {"scored", "scored", A::right, always, [](const Row& r) { return count(r.score.scored); },
       plain},
      {"coverage", "coverage", A::right, always,
       [](const Row& r) { return real(r.score.coverage); }, percent},
      {"mean_width", "mean_width", A::right, always,
       [](const Row& r) { return quantityIn(r.score.meanWidth, r.decimals); }, quantity},
      {"median_width", "median_width", A::right, wide,
       [](const Row& r) { return quantityIn(r.score.medianWidth, r.decimals); }, quantity},
      {"interval_score", "interval_score", A::right, always,
       [](const Row& r) { return quantityIn(r.score.intervalScore, r.decimals); }, quantity},
      {"longest_miss_run", "miss_run", A::right, always,
       [](const Row& r) { return count(r.score.longestMissRun); }, plain},
      {"latency_p50_us", "p50_us", A::right, wide,
       [](const Row& r) { return real(r.latency.p50Us); }, microseconds},
      {"latency_p99_us", "p99_us", A::right, wide,
       [](const Row& r) { return real(r.latency.p99Us); }, microseconds},
      {"problem", "problem", A::left, always, problem, plain},
      // Which key and column of a table the stream is; the stream's name
      // says them in the table.
      {"key", "key", A::left, Shown::never, [](const Row& r) { return optionalText(r.key); },
       plain},
      {"column", "column", A::left, Shown::never,
       [](const Row& r) { return optionalText(r.column); }, plain},
      // What the run was asked, for a record that stands alone; the table
      // says it under the rows.
      {"alpha", "alpha", A::right, Shown::never,
       [](const Row& r) { return real(std::optional<double>(r.alpha)); }, plain},
      {"decimals", "decimals", A::right, Shown::never,
       [](const Row& r) { return count(r.decimals); }, plain},
      {"version", "version", A::left, Shown::never,
       [](const Row&) { return text(NUMBERSTREAM_VERSION); }, plain},
  };
  return all;
}

std::vector<std::string> columnNames() {
  std::vector<std::string> names;
  for (const Column& column : columns()) names.emplace_back(column.name);
  return names;
}

}  // namespace bandscore
