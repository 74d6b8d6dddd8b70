// Reading one answer line of a predictor: "LOWER UPPER".
#ifndef BANDSCORE_ANSWER_LINE_H_
#define BANDSCORE_ANSWER_LINE_H_

#include <string>
#include <string_view>

#include "stream/band.h"

namespace bandscore {

using stream::Band;
using stream::Number;

struct AnswerRead {
  enum class Kind { band, malformed, lowerAboveUpper };
  Kind kind = Kind::malformed;
  Band band;
};

// The line without its line feed. One trailing carriage return is dropped;
// then the line must be two integers separated by one blank, nothing else.
AnswerRead readAnswerLine(std::string_view line);

// The line as it may appear inside a one-line problem text: at most 40 bytes,
// bytes outside printable ASCII written as \xHH.
std::string quotedLine(std::string_view line);

}  // namespace bandscore

#endif  // BANDSCORE_ANSWER_LINE_H_
