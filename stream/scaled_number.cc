/*
 * Turns the text of a line into a whole number of the program's units, and words the message for a
 * line that gives none. readScaled chooses between parseNumber and parseDecimal and reduces either
 * result to a ScaledRead, whose kind then selects the wording in skippedLineText. Nothing is kept
 * between calls, so telling only the first line of a kind is up to the caller.
 */
#include "stream/scaled_number.h"

#include "stream/answer_line.h"
#include "stream/decimal_number.h"
#include "stream/parse_number.h"

namespace stream {
namespace {

constexpr std::size_t kQuotedBytes = 40;

// Bytes a terminal would act on (escapes, controls) are written as \xHH.
std::string quoted(std::string_view line) {
  const std::string shown = escapedBytes(line, kQuotedBytes, '\'');
  // The limit counts bytes of the line before escaping: 40 bytes close with a quote, 41 are cut
  // and end in dots.
  return "'" + shown + (line.size() <= kQuotedBytes ? "'" : "...'");
}

ScaledRead::Kind kindOf(DecimalParse::Kind kind) {
  switch (kind) {
    case DecimalParse::Kind::number:
      return ScaledRead::Kind::number;
    case DecimalParse::Kind::notNumber:
      return ScaledRead::Kind::notNumber;
    case DecimalParse::Kind::tooManyDecimals:
      return ScaledRead::Kind::tooManyDecimals;
    case DecimalParse::Kind::outOfRange:
      return ScaledRead::Kind::outOfRange;
  }
  return ScaledRead::Kind::notNumber;
}

}  // namespace

ScaledRead readScaled(std::string_view text, int decimals) {
  if (decimals == kWholeNumbers) {
    const ParseResult parsed = parseNumber(text);
    if (parsed.ok) return {ScaledRead::Kind::number, parsed.nbr};
    // Only text with a point can be a decimal; the rest is skipped as it
    // always was, without a word.
    if (text.find('.') == std::string_view::npos) return {};
    // Read with the most decimals only to classify the text. Too many digits or too large a value
    // still makes it a decimal, so only notNumber is turned away.
    const DecimalParse asDecimal = parseDecimal(text, kMostDecimals);
    if (asDecimal.kind == DecimalParse::Kind::notNumber) return {};
    return {ScaledRead::Kind::decimalNotRead, 0};
  }
  // decimals must be 0 or more here, since the cast would turn another negative into a huge count.
  const DecimalParse parsed = parseDecimal(text, static_cast<unsigned>(decimals));
  return {kindOf(parsed.kind), parsed.nbr};
}

std::string skippedLine(std::uint64_t lineNumber, std::string_view fault, std::string_view hint) {
  std::string text = "line " + std::to_string(lineNumber) + ": ";
  text += fault;
  text += "; lines like it are skipped";
  if (!hint.empty()) text += " (" + std::string(hint) + ")";
  return text;
}

std::string skippedLineText(ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line,
                            int decimals) {
  const std::string shown = quoted(line);
  switch (kind) {
    // Not a fault, so it falls to the plain line after the switch.
    case ScaledRead::Kind::number:
      break;
    case ScaledRead::Kind::notNumber:
      return skippedLine(lineNumber, shown + " is not a number");
    case ScaledRead::Kind::decimalNotRead:
      return skippedLine(lineNumber, shown + " is a decimal number",
                         "--decimals D reads D digits after the point");
    case ScaledRead::Kind::tooManyDecimals:
      return skippedLine(lineNumber, shown + " has more than " + std::to_string(decimals) +
                                         " digits after the point");
    case ScaledRead::Kind::outOfRange:
      return skippedLine(lineNumber, shown + " is out of range (beyond 64 bits in units of 10^-" +
                                         std::to_string(decimals) + ")");
  }
  return "line " + std::to_string(lineNumber) + ": " + shown;
}

}  // namespace stream
