// What to try when a line of a stream does not read as a number: a table's
// line names --column, a number with digits after the point names
// --decimals with its count of digits. Said after the error, so that a
// first try with a CSV file or decimal data leads to the option it needs.
#ifndef SCORING_READ_HINT_H_
#define SCORING_READ_HINT_H_

#include <string>
#include <string_view>

#include "scoring/stream_input.h"

namespace scoring {

// " (HINT)", or "" when there is nothing to suggest.
std::string readHint(std::string_view line, const ReadRules& rules);

}  // namespace scoring

#endif  // SCORING_READ_HINT_H_
