// The three reports of a run: an aligned table for people, and csv and json
// with one record per row and the same columns for programs. All three walk
// one table of columns.
#ifndef BANDSCORE_REPORT_H_
#define BANDSCORE_REPORT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/report_fields.h"
#include "scoring/row.h"

namespace bandscore {

using scoring::csvField;
using scoring::Row;
using scoring::shortestDouble;

// One cell's value before a report writes it: nothing (null), text, a count
// or a real number.
struct Cell {
  enum class Kind { null, text, count, real };
  Kind kind = Kind::null;
  std::string text;
  std::size_t count = 0;
  double real = 0;
  unsigned decimals = 0;  // digits after the point of the stream's numbers, for quantities
};

enum class Align { left, right };

// Whether the default table shows a column, or only the wide one, or no
// table at all (what the run was asked, which the line under it says).
enum class Shown { always, whenWide, never };

struct Column {
  std::string_view name;     // the csv header and the json key
  std::string_view heading;  // the table's heading
  Align align;
  Shown shown;
  Cell (*value)(const Row&);         // the cell of a row
  std::string (*text)(const Cell&);  // its text in the table
};

// Every column, in the order of csv and json.
const std::vector<Column>& columns();

// The column names, in order, shared by the csv header and the json keys.
std::vector<std::string> columnNames();

struct TableSettings {
  bool wide = false;   // every column; else the narrow set, problems under the table
  double alpha = 0.1;  // named in the line under the table
};

// Rows in the order given (the table sorts them itself).
std::string tableReport(const std::vector<Row>& rows, const TableSettings& settings);
std::string csvReport(const std::vector<Row>& rows);
std::string jsonReport(const std::vector<Row>& rows);

}  // namespace bandscore

#endif  // BANDSCORE_REPORT_H_
