// Reading a stream of numbers from a file or standard input: one integer a
// line, an optional sign and digits, one trailing carriage return allowed.
#ifndef BANDSCORE_STREAM_INPUT_H_
#define BANDSCORE_STREAM_INPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "stream/number.h"

namespace bandscore {

using stream::Number;

struct StreamRead {
  std::vector<Number> nbrs;
  std::string error;  // empty when the stream read cleanly

  bool ok() const { return error.empty(); }
};

// Splits text into lines (a final line without a line feed counts) and
// parses each. The first line that is not an integer is an error
// "NAME:LINE: not an integer: "TEXT"". A text without lines is an error too.
StreamRead readNumbers(std::string_view text, std::string_view name);

// The whole content of the file at path, or of standard input for "-".
struct FileRead {
  std::string text;
  std::string error;  // "PATH: " and the system's description
};
FileRead readWholeFile(const std::string& path);

// readWholeFile and readNumbers together.
StreamRead readStreamFile(const std::string& path);

}  // namespace bandscore

#endif  // BANDSCORE_STREAM_INPUT_H_
