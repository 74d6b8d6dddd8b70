// Words on standard error: the one place every program writes them, each
// message in one write so that lines of programs sharing the stream do not
// interleave.
#ifndef STREAM_STANDARD_ERROR_H_
#define STREAM_STANDARD_ERROR_H_

#include <string_view>

namespace stream {

// Writes text whole to standard error. A failure is dropped: nothing is left
// to tell it to.
void writeStandardError(std::string_view text);

// Writes "PROGRAM: LINE\n".
void sayAs(std::string_view program, std::string_view line);

}  // namespace stream

#endif  // STREAM_STANDARD_ERROR_H_
