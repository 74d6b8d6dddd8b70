/*
 * Writes rows as csv: a header of column names, then one line per row, its cells in the same
 * column order.
 */
#include "bandscore/report.h"

namespace bandscore {

namespace {

std::string csvCell(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::null:
      return "";
    case Cell::Kind::text:
      return csvField(cell.text);
    case Cell::Kind::count:
      return std::to_string(cell.count);
    case Cell::Kind::real:
      return shortestDouble(cell.real);
  }
  return "";
}

}  // namespace

std::string csvReport(const std::vector<Row>& rows) {
  std::string out;
  for (const Column& column : columns()) {
    if (!out.empty()) out += ',';
    out += column.name;
  }
  out += '\n';
  for (const Row& row : rows) {
    // A flag, not out.empty() as in the header: out already holds text here, and a null cell adds
    // none.
    bool first = true;
    for (const Column& column : columns()) {
      if (!first) out += ',';
      first = false;
      out += csvCell(column.value(row));
    }
    out += '\n';
  }
  return out;
}

}  // namespace bandscore
