// The three reports of a run: an aligned table for people, and csv and json
// with one record per row and the same columns for programs.
#ifndef BANDSCORE_REPORT_H_
#define BANDSCORE_REPORT_H_

#include <string>
#include <vector>

#include "bandscore/row.h"

namespace bandscore {

// The column names, in order, shared by the csv header and the json keys.
const std::vector<std::string>& columnNames();

// Rows in the order given (the table sorts them itself).
std::string tableReport(const std::vector<Row>& rows);
std::string csvReport(const std::vector<Row>& rows);
std::string jsonReport(const std::vector<Row>& rows);

// The shortest text that reads back as the same double.
std::string shortestDouble(double x);

}  // namespace bandscore

#endif  // BANDSCORE_REPORT_H_
