/*
 * Lays rows out as aligned text. The rows are sorted and turned into lines of cell texts first,
 * since a column's width is known only once its longest cell is; a second pass then pads and joins
 * them. In the narrow table, problems are collected as notes while the cells are made, and follow
 * the rows, above the line that explains the score.
 */
#include <algorithm>
#include <cstdio>

#include "bandscore/report.h"

namespace bandscore {

namespace {

using Line = std::vector<std::string>;

std::vector<const Column*> shownColumns(bool wide) {
  std::vector<const Column*> shown;
  for (const Column& column : columns()) {
    if (column.shown == Shown::always || (wide && column.shown == Shown::whenWide)) {
      shown.push_back(&column);
    }
  }
  return shown;
}

std::string joined(const Line& line, const std::vector<const Column*>& shown,
                   const std::vector<std::size_t>& widths) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // widths[i] must be at least the cell's size: the subtraction is unsigned and would wrap to a
    // huge count.
    const std::string padding(widths[i] - line[i].size(), ' ');
    if (i > 0) out += "  ";
    if (i + 1 == line.size()) {
      out += line[i];  // the last column takes no trailing blanks
    } else {
      out += shown[i]->align == Align::left ? line[i] + padding : padding + line[i];
    }
  }
  return out + "\n";
}

// The narrow table refers to each problem by a number, written out in full
// under the table, so that its lines stay short.
struct Notes {
  std::string text;
  std::size_t count = 0;

  // row.problem must hold a value. Marks count from [1] in the order of the calls, which is the
  // sorted order of the rows.
  std::string add(const Row& row) {
    const std::string mark = "[" + std::to_string(++count) + "]";
    text += mark + " " + row.stream + "  " + row.program + ": " + *row.problem + "\n";
    return mark;
  }
};

std::string alphaLine(double alpha) {
  char line[160];
  std::snprintf(line, sizeof line,
                "lower interval_score is better: the width, plus %g times the distance of a "
                "miss (alpha %g)\n",
                2.0 / alpha, alpha);
  return line;
}

}  // namespace

std::string tableReport(const std::vector<Row>& rows, const TableSettings& settings) {
  const std::vector<Row> ordered = tableOrder(rows);
  const std::vector<const Column*> shown = shownColumns(settings.wide);
  Notes notes;
  std::vector<Line> lines(1);
  for (const Column* column : shown) lines[0].emplace_back(column->heading);
  for (const Row& row : ordered) {
    Line& line = lines.emplace_back();
    for (const Column* column : shown) {
      const bool noted = !settings.wide && column->name == "problem" && row.problem.has_value();
      line.push_back(noted ? notes.add(row) : column->text(column->value(row)));
    }
  }
  std::vector<std::size_t> widths(shown.size(), 0);
  for (const Line& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
  }
  // A blank line between streams.
  std::string out = joined(lines[0], shown, widths);
  for (std::size_t r = 0; r < ordered.size(); ++r) {
    // Only neighbours are compared, so this relies on tableOrder keeping a stream's rows together.
    if (r > 0 && ordered[r].stream != ordered[r - 1].stream) out += "\n";
    // lines[0] holds the headings, so row r stands in lines[r + 1].
    out += joined(lines[r + 1], shown, widths);
  }
  out += "\n" + notes.text;
  return out + alphaLine(settings.alpha);
}

}  // namespace bandscore
