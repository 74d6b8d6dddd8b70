// The last lines each program with a problem wrote on standard error, for
// under the table: often the reason it failed (a traceback, a message).
#ifndef BANDSCORE_ERROR_TAILS_H_
#define BANDSCORE_ERROR_TAILS_H_

#include <string>
#include <vector>

#include "bandscore/row.h"

namespace bandscore {

// For each row with a problem and something on standard error, in the
// order given:
//
//   standard error of PROGRAM on STREAM:
//     LINE
//
// each section after a blank line; control bytes are shown as '?'. Empty
// when no row has one.
std::string errorTails(const std::vector<Row>& rows);

}  // namespace bandscore

#endif  // BANDSCORE_ERROR_TAILS_H_
