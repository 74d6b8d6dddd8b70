// The streams of a table of many series read as numbers: the series of
// table_series.h, each field read under the rules of stream_input.h.
#ifndef SCORING_TABLE_INPUT_H_
#define SCORING_TABLE_INPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "scoring/stream_input.h"
#include "scoring/table_series.h"

namespace scoring {

struct TableStream {
  std::string key;  // empty without a key column
  std::string column;
  std::vector<Number> nbrs;
  std::vector<double> times;           // with a time column: one a number
  std::vector<std::string> timeTexts;  // the same, as the file writes them
};

struct TableRead {
  std::vector<TableStream> streams;
  unsigned scale = 0;              // the numbers are the data's times 10^scale
  std::vector<std::string> notes;  // what was skipped, one line each
  std::string error;               // empty when the table read cleanly

  bool ok() const { return error.empty(); }
};

// The streams of text, a whole file called name in messages. A field that
// is not a number is an error "NAME:LINE: column C: not a number: ..."
// unless rules.skipInvalid (then skipped and counted); an empty one is a
// missing value, always skipped and counted. Each note names its stream
// (streamName of its key and column) and its lines. A table without a
// number in any stream is an error.
TableRead readTable(std::string_view text, std::string_view name, const TableRequest& request,
                    const ReadRules& rules);

// The name of a stream of a table: "NAME:KEY:COLUMN" with a key, else
// "NAME:COLUMN" when columns > 1, else NAME.
std::string streamName(std::string_view name, const TableRequest& request, const std::string& key,
                       const std::string& column);

}  // namespace scoring

#endif  // SCORING_TABLE_INPUT_H_
