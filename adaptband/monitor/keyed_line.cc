/*
 * Cuts a keyed line into views by stepping over blanks and non-blanks in turn, words the fault of
 * a line that does not split, and reads a time from what follows the number. The views point into
 * the caller's line, so they hold only as long as its bytes do.
 */
#include "adaptband/monitor/keyed_line.h"

#include "stream/rounded_decimal.h"
#include "stream/scaled_number.h"

namespace adaptband {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && blank(line[at])) ++at;
  return at;
}

std::size_t skipField(std::string_view line, std::size_t at) {
  while (at < line.size() && !blank(line[at])) ++at;
  return at;
}

}  // namespace

KeyedLine splitKeyedLine(std::string_view line) {
  KeyedLine split;
  const std::size_t keyBegin = skipBlanks(line, 0);
  const std::size_t keyEnd = skipField(line, keyBegin);
  const std::size_t numberBegin = skipBlanks(line, keyEnd);
  const std::size_t numberEnd = skipField(line, numberBegin);
  // Tested before the number, so a key of 256 bytes with nothing after it is keyTooLong, not
  // noNumber.
  if (keyEnd - keyBegin > kLongestKey) {
    split.kind = KeyedLine::Kind::keyTooLong;
    return split;
  }
  // The kind is still noNumber from its initializer, and the views stay empty. A blank line ends
  // here too, all four positions being its size.
  if (numberEnd == numberBegin) return split;
  split.kind = KeyedLine::Kind::fields;
  split.key = line.substr(keyBegin, keyEnd - keyBegin);
  split.number = line.substr(numberBegin, numberEnd - numberBegin);
  split.rest = line.substr(numberEnd);
  return split;
}

std::string keyedLineFault(KeyedLine::Kind kind, unsigned long long lineNumber) {
  switch (kind) {
    case KeyedLine::Kind::fields:
      break;
    case KeyedLine::Kind::noNumber:
      return stream::skippedLine(lineNumber, "no number after the key");
    case KeyedLine::Kind::keyTooLong:
      return stream::skippedLine(lineNumber,
                                 "a key longer than " + std::to_string(kLongestKey) + " bytes");
  }
  return "line " + std::to_string(lineNumber) + ": ";
}

std::optional<stream::Number> timeOfRest(std::string_view rest) {
  std::size_t begin = 0;
  while (begin < rest.size() && (rest[begin] == ' ' || rest[begin] == '\t')) ++begin;
  std::size_t end = begin;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  if (end == begin) return std::nullopt;
  // Nine decimals turn seconds into nanoseconds: "1.5" reads as 1500000000.
  const stream::RoundedDecimal read =
      stream::readRoundedDecimal(rest.substr(begin, end - begin), 9);
  if (read.kind != stream::RoundedDecimal::Kind::exact &&
      read.kind != stream::RoundedDecimal::Kind::rounded) {
    return std::nullopt;
  }
  return read.nbr;
}

}  // namespace adaptband
