// The answer line: "lower upper\n", written to standard output in one go.
#ifndef STREAM_ANSWER_H_
#define STREAM_ANSWER_H_

#include <cstddef>

#include "stream/number.h"

namespace stream {

// Room for "-9223372036854775808 -9223372036854775808\n".
constexpr std::size_t kAnswerCapacity = 48;

// Writes the answer line into out (at least kAnswerCapacity bytes) and
// returns its length.
std::size_t formatAnswer(Number lower, Number upper, char* out);

// Formats the answer line and writes it whole to standard output. A failed
// write is dropped: the partner is gone or the output is broken, and the
// loop goes on.
void writeAnswer(Number lower, Number upper);

}  // namespace stream

#endif  // STREAM_ANSWER_H_
