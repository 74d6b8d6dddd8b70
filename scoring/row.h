// Row: the result of one program over one stream, as every report shows it.
#ifndef SCORING_ROW_H_
#define SCORING_ROW_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "scoring/score.h"

namespace scoring {

struct Row {
  std::string stream;
  std::optional<std::string> key;     // the key of a table's stream (--key)
  std::optional<std::string> column;  // the column of a table's stream (--column)
  std::string program;
  std::size_t numbers = 0;  // sent
  std::size_t answers = 0;  // proper answer lines received
  Score score;
  LatencySummary latency;
  std::optional<std::string> problem;
  unsigned decimals = 0;  // digits after the point in the stream's numbers (--decimals)
  double alpha = 0.1;     // the level the interval score was taken at
  std::vector<std::string> errorTail;  // the program's last lines on standard error
};

// The order of the table: streams as they came, and within each stream the
// complete runs before runs with a problem, each by the best (lowest)
// interval score first; rows without a score last. Stable.
std::vector<Row> tableOrder(std::vector<Row> rows);

}  // namespace scoring

#endif  // SCORING_ROW_H_
