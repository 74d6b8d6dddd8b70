// The line of a keyed stream, "KEY NUMBER [REST]": fields separated by
// blanks (spaces and tabs), KEY any non-blank bytes up to kLongestKey of
// them, NUMBER as the program reads numbers, and REST whatever follows the
// number, its separating blanks included, passed through untouched (a
// Graphite line "path value timestamp" reads as it is).
#ifndef ADAPTBAND_MONITOR_KEYED_LINE_H_
#define ADAPTBAND_MONITOR_KEYED_LINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stream/number.h"

namespace adaptband {

constexpr std::size_t kLongestKey = 255;

struct KeyedLine {
  enum class Kind { fields, noNumber, keyTooLong };
  Kind kind = Kind::noNumber;
  std::string_view key;
  std::string_view number;
  std::string_view rest;  // from the end of the number field to the line's end
};

// Splits a line; leading blanks are skipped. A line with no second field
// has no number; an empty line has neither key nor number.
KeyedLine splitKeyedLine(std::string_view line);

// The words on standard error for a line split badly, after "adaptband: ".
std::string keyedLineFault(KeyedLine::Kind kind, unsigned long long lineNumber);

// The time of a keyed line: the first field of its REST, a decimal in
// seconds, in nanoseconds (rounded to the nanosecond); nothing without
// one or when it does not read.
std::optional<stream::Number> timeOfRest(std::string_view rest);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_KEYED_LINE_H_
