// A line of InfluxDB's line protocol:
//   MEASUREMENT[,TAG=VALUE...] FIELD=VALUE[,FIELD=VALUE...] [TIMESTAMP]
// with the protocol's escapes (a backslash before a comma, a space or an
// equals sign; double quotes around a string field, a backslash before a
// quote in it). Each field whose value is a number is a reading of the
// series "MEASUREMENT[,TAGS] FIELD" (the series as written, a blank, the
// field's key): float values as written ("1.5", "1e6"), integers without
// their i or u. String and boolean fields are not readings.
#ifndef ADAPTBAND_MONITOR_INFLUX_LINE_H_
#define ADAPTBAND_MONITOR_INFLUX_LINE_H_

#include <optional>
#include <string_view>
#include <vector>

#include "stream/number.h"

namespace adaptband {

struct InfluxField {
  std::string_view key;    // as written, escapes kept
  std::string_view value;  // the number's text, without i or u
};

struct InfluxLine {
  enum class Kind { line, blank, malformed };
  Kind kind = Kind::malformed;
  std::string_view series;             // MEASUREMENT[,TAGS], escapes kept
  std::string_view measurement;        // up to the first unescaped comma
  std::string_view tags;               // after that comma, or empty
  std::vector<InfluxField> numbers;    // the fields that hold numbers
  std::optional<stream::Number> time;  // in nanoseconds, when given
};

// Splits a line; an empty line or a comment ("#...") is blank. The fields
// are written into line's numbers, which keeps its room from call to call.
void splitInfluxLine(std::string_view text, InfluxLine& line);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_INFLUX_LINE_H_
