/*
 * Parses an answer line into a Band and turns raw bytes into printable text for messages.
 * readAnswerLine splits at the first blank and needs both halves to parse; quotedLine builds on
 * escapedBytes.
 */
#include "stream/answer_line.h"

#include <cstdio>

#include "stream/parse_number.h"

namespace stream {

AnswerRead readAnswerLine(std::string_view line) {
  AnswerRead read;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t blank = line.find(' ');
  // read starts as malformed, so the early returns report that kind.
  if (blank == std::string_view::npos) return read;
  const ParseResult lower = parseNumber(line.substr(0, blank));
  const ParseResult upper = parseNumber(line.substr(blank + 1));
  if (!lower.ok || !upper.ok) return read;
  read.band = Band{lower.nbr, upper.nbr};
  // Equal ends make a band. For "5 3" the band is filled in too, but the kind is lowerAboveUpper.
  read.kind = lower.nbr > upper.nbr ? AnswerRead::Kind::lowerAboveUpper : AnswerRead::Kind::band;
  return read;
}

std::string escapedBytes(std::string_view line, std::size_t shown, char quote) {
  std::string text;
  for (std::size_t i = 0; i < line.size() && i < shown; ++i) {
    // Unsigned, so that a byte such as 0xff prints as two hex digits and not as a sign-extended
    // int.
    const unsigned char byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x20 && byte < 0x7f && byte != static_cast<unsigned char>(quote) && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

std::string quotedLine(std::string_view line) {
  // Counts bytes of line; escaping can make four characters of each.
  constexpr std::size_t kShown = 40;
  std::string quoted = "\"" + escapedBytes(line, kShown, '"') + "\"";
  if (line.size() > kShown) quoted += "...";
  return quoted;
}

}  // namespace stream
