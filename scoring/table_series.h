// The series of a table of many (--key, several --column, --time): the rows
// grouped by the value of a key column, in the order of the rows, and in
// each group one series a value column, its fields still text. A series of
// a key comes before those of the keys first seen after it; within a key,
// the columns keep the order they were asked in. The times of --time are
// read here (time_value.h), and must not go back within a key.
#ifndef SCORING_TABLE_SERIES_H_
#define SCORING_TABLE_SERIES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scoring {

struct TableRequest {
  std::vector<std::string> columns;  // the value columns: positions from 1 or names
  std::string key;                   // the key column; empty: every row in one group
  std::string time;                  // the time column; empty: none
  char delimiter = 0;                // 0: guessed from the first line
  bool skipInvalid = false;          // rows that do not fit: skipped, not an error
};

struct SeriesCells {
  std::string key;                        // the key's value; empty without a key column
  std::string column;                     // the column as asked
  std::vector<std::size_t> lines;         // the line in the file of each field
  std::vector<std::string> fields;        // the value fields, in the order of the rows
  std::vector<double> times;              // with a time column: seconds since the epoch of each
  std::vector<std::string> timeTexts;     // and the time as the file writes it
  std::vector<std::size_t> missingLines;  // the rows of the key whose value is empty
};

struct TableSeries {
  std::vector<SeriesCells> series;
  std::size_t headerLines = 0;            // 1 when the first line was a header
  std::vector<std::size_t> keylessLines;  // rows with an empty key, left out
  std::vector<std::size_t> unfitLines;    // with skipInvalid: rows that do not fit, left out
  std::string error;                      // "NAME:LINE: ..." or "NAME: ..."; empty when fine
};

// Splits text (a whole file named name) into its series. The first line is
// a header when any column is named, or when a field of it at a column's
// position is not a number. A column, key or time that is not in the
// header is an error naming the option; a row with too few fields or a
// broken quote is an error naming its line unless skipInvalid; a time that
// does not read, or one before the key's time on an earlier row, is always
// an error. Blank lines are let be.
TableSeries splitTable(std::string_view text, std::string_view name, const TableRequest& request);

// "line 4", "lines 4, 9 and 12", "lines 1, 2, 3, 4, 5 and 7 more": which
// lines, for a note.
std::string whichLines(const std::vector<std::size_t>& lines);

}  // namespace scoring

#endif  // SCORING_TABLE_SERIES_H_
