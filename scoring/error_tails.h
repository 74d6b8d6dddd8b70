// The last lines each program with a problem wrote on standard error, for
// under the table: often the reason it failed (a traceback, a message).
#ifndef SCORING_ERROR_TAILS_H_
#define SCORING_ERROR_TAILS_H_

#include <string>
#include <vector>

#include "scoring/row.h"

namespace scoring {

// For each row with a problem and something on standard error, in the
// order given:
//
//   standard error of PROGRAM on STREAM:
//     LINE
//
// each section after a blank line; control bytes are shown as '?'. Empty
// when no row has one.
std::string errorTails(const std::vector<Row>& rows);

}  // namespace scoring

#endif  // SCORING_ERROR_TAILS_H_
