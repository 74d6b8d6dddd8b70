// parseNumber: the strict decimal integer parser of the line protocol.
#ifndef STREAM_PARSE_NUMBER_H_
#define STREAM_PARSE_NUMBER_H_

#include <string_view>

#include "stream/number.h"

namespace stream {

struct ParseResult {
  Number nbr;
  bool ok;
};

// An optional + or -, then one or more ASCII digits, nothing else, within
// the 64-bit range. On failure nbr is 0, or the limit on the sign's side when
// the digits overflow (see parse_number.cc for the exact rule).
ParseResult parseNumber(std::string_view line);

}  // namespace stream

#endif  // STREAM_PARSE_NUMBER_H_
