// Reading one answer line of a predictor, "LOWER UPPER": the partner's side
// of what formatAnswer writes.
#ifndef STREAM_ANSWER_LINE_H_
#define STREAM_ANSWER_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "stream/band.h"

namespace stream {

// The longest answer line taken, line feed excluded; the longest proper one,
// two 20-byte numbers and a blank, is 41 bytes.
constexpr std::size_t kLongestAnswerLine = 256;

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

// The first `shown` bytes of line, each byte outside printable ASCII, the
// quote and the backslash written as \xHH: text that a terminal shows as it
// is, for the one-line messages that quote what was read.
std::string escapedBytes(std::string_view line, std::size_t shown, char quote);

}  // namespace stream

#endif  // STREAM_ANSWER_LINE_H_
