/*
 * Splits a line of the protocol in one pass from left to right: series, then fields, then time.
 * The parts handed out are views into the text given, with escapes left in, so they last only as
 * long as that text. Each helper returns the position where a part ends, and the splitter checks
 * the byte there before it goes on.
 */
#include "adaptband/monitor/influx_line.h"

#include "stream/parse_number.h"

namespace adaptband {
namespace {

// The end of a part that stops at an unescaped byte of stops, or at the end.
std::size_t partEnd(std::string_view text, std::size_t at, std::string_view stops) {
  while (at < text.size()) {
    const char c = text[at];
    // The byte after a backslash is stepped over and cannot end the part: in "a\,b,c" the comma at
    // 2 is passed and the one at 4 found. A backslash at the very end is an ordinary byte.
    if (c == '\\' && at + 1 < text.size()) {
      at += 2;
      continue;
    }
    if (stops.find(c) != std::string_view::npos) return at;
    ++at;
  }
  return at;
}

// The end of a field's value: a quoted string runs to its closing quote.
std::size_t valueEnd(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '"') {
    ++at;
    while (at < text.size() && text[at] != '"')
      at += text[at] == '\\' ? std::size_t{2} : std::size_t{1};
    // No closing quote gives npos, also when a last backslash stepped past the end.
    return at < text.size() ? at + 1 : std::string_view::npos;
  }
  while (at < text.size() && text[at] != ',' && text[at] != ' ') ++at;
  return at;
}

// A field's value as a number's text: an integer without its i or u, a
// float as written; nothing for a string or a boolean.
std::optional<std::string_view> numberText(std::string_view value) {
  if (value.empty() || value[0] == '"') return std::nullopt;
  const char last = value.back();
  if (last == 'i' || last == 'u') {
    value.remove_suffix(1);
    if (!stream::parseNumber(value).ok) return std::nullopt;
    return value;
  }
  const char first = value[0];
  const bool numeric =
      (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
  // The first byte alone decides for a float; true and false stop here, and the rest of the text
  // goes out unparsed.
  if (!numeric) return std::nullopt;
  return value;
}

}  // namespace

void splitInfluxLine(std::string_view text, InfluxLine& line) {
  line.numbers.clear();
  line.time.reset();
  // Set first, so that each early return below leaves the line malformed. The views of an earlier
  // line are not cleared, so callers read kind before anything else.
  line.kind = InfluxLine::Kind::malformed;
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start == text.size() || text[start] == '#') {
    line.kind = InfluxLine::Kind::blank;
    return;
  }
  const std::size_t seriesEnd = partEnd(text, start, " ");
  line.series = text.substr(start, seriesEnd - start);
  const std::size_t measurementEnd = partEnd(line.series, 0, ",");
  line.measurement = line.series.substr(0, measurementEnd);
  line.tags = measurementEnd < line.series.size() ? line.series.substr(measurementEnd + 1)
                                                  : std::string_view{};
  if (line.measurement.empty() || seriesEnd == text.size()) return;
  std::size_t at = seriesEnd + 1;
  bool anyField = false;
  while (true) {
    const std::size_t keyEnd = partEnd(text, at, "=, ");
    if (keyEnd == at || keyEnd >= text.size() || text[keyEnd] != '=') return;
    // In "mem used=1021336i,free=5u" the first key starts at 4, its equals sign is at 8 and its
    // value ends at 17, so the next key starts at 18.
    const std::size_t end = valueEnd(text, keyEnd + 1);
    if (end == std::string_view::npos || end == keyEnd + 1) return;
    anyField = true;
    if (const auto number = numberText(text.substr(keyEnd + 1, end - keyEnd - 1))) {
      line.numbers.push_back({text.substr(at, keyEnd - at), *number});
    }
    if (end == text.size() || text[end] == ' ') {
      at = end;
      break;
    }
    at = end + 1;
  }
  if (!anyField) return;
  if (at < text.size()) {
    const std::string_view time = text.substr(at + 1);
    const stream::ParseResult parsed = stream::parseNumber(time);
    // A bad time refuses the whole line, although numbers already holds its fields.
    if (!parsed.ok) return;
    line.time = parsed.nbr;
  }
  line.kind = InfluxLine::Kind::line;
}

}  // namespace adaptband
