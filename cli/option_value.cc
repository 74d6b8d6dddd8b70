/*
 * Reads the text of option values into numbers, or into a sentence saying what was expected. Text
 * passes a strict reader first, readDecimal or readWhole, which takes all of it or nothing; the
 * reader for each kind of option then checks the range. A ValueRead leaves here with either a
 * value and an empty error, or no value and the refusal.
 */
#include "cli/option_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "stream/decimal_number.h"
#include "stream/parse_number.h"

namespace cli {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from at on; at moves past them.
std::size_t skipDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - start;
}

// The grammar of readDecimal, checked byte by byte before strtod sees the
// text (strtod alone takes blanks, hexadecimal, "inf" and "nan").
bool isPlainDecimal(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "+" fail below.
  std::size_t digits = skipDigits(text, at);
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += skipDigits(text, at);
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An exponent mark must be followed by a digit: "1e" and "1e+" are refused.
    if (skipDigits(text, at) == 0) return false;
  }
  // Anything left over refuses the whole text: "1.5x" stops at 3 of 4 characters.
  return at == text.size();
}

std::string refusal(const std::string& name, const std::string& rule, std::string_view text) {
  return name + " must be " + rule + ", not '" + std::string(text) + "'";
}

}  // namespace

std::optional<double> readDecimal(std::string_view text) {
  if (!isPlainDecimal(text)) return std::nullopt;
  const std::string copy(text);  // strtod needs the terminating zero
  // strtod sets errno on a range error but never clears it, so an older ERANGE would otherwise be
  // taken for this one.
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // ERANGE also comes with underflow, so only an infinite result is refused: "1e999" fails, while
  // "1e-999" gives a value at or next to zero.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> readWhole(std::string_view text) {
  const stream::ParseResult parsed = stream::parseNumber(text);
  if (!parsed.ok) return std::nullopt;
  return parsed.nbr;
}

ValueRead<double> readShare(const std::string& name, std::string_view text) {
  const std::optional<double> value = readDecimal(text);
  // Both ends are excluded, and the test is on the rounded double: 0.99999999999999999999 becomes
  // 1.0 and is refused. An empty optional fails the first test, so bad syntax and a bad range
  // share one refusal.
  if (value && *value > 0.0 && *value < 1.0) return {value, ""};
  return {std::nullopt, refusal(name, "a number between 0 and 1", text)};
}

ValueRead<double> readCoverage(std::string_view text) { return readShare("the coverage", text); }

ValueRead<double> readTimeout(std::string_view text) {
  const std::optional<double> value = readDecimal(text);
  // Zero is refused, but the upper limit itself is accepted.
  if (value && *value > 0.0 && *value <= kLongestTimeoutSeconds) return {value, ""};
  return {std::nullopt,
          refusal("the timeout", "a number of seconds above 0 and at most 86400", text)};
}

ValueRead<double> readSavePeriod(std::string_view text) {
  const std::optional<double> value = readDecimal(text);
  if (value && *value >= kShortestSavePeriodSeconds && *value <= kLongestSavePeriodSeconds) {
    return {value, ""};
  }
  return {std::nullopt,
          refusal("the seconds between saves", "a number from 0.001 to 31536000 (a year)", text)};
}

// Keeps the same bounds as readSavePeriod, both ends included, but the caller names the value in
// the refusal.
ValueRead<double> readPeriod(const std::string& name, std::string_view text) {
  const std::optional<double> value = readDecimal(text);
  if (value && *value >= kShortestSavePeriodSeconds && *value <= kLongestSavePeriodSeconds) {
    return {value, ""};
  }
  return {std::nullopt, refusal(name, "a number from 0.001 to 31536000 (a year)", text)};
}

ValueRead<int> readDecimals(std::string_view text) {
  const ValueRead<std::uint64_t> count = readCount("the decimals", text, 0, stream::kMostDecimals);
  if (!count.value) return {std::nullopt, count.error};
  // The narrowing to int comes only after readCount has held the count to kMostDecimals.
  return {static_cast<int>(*count.value), ""};
}

ValueRead<std::int64_t> readSeed(std::string_view text) {
  const std::optional<std::int64_t> value = readWhole(text);
  if (value) return {value, ""};
  return {std::nullopt, refusal("the seed", "a 64-bit whole number", text)};
}

ValueRead<std::uint64_t> readCount(const std::string& name, std::string_view text,
                                   std::uint64_t low, std::uint64_t high) {
  // The text is read as a signed 64-bit number, so a count above 2^63 - 1 is refused even where
  // high is larger.
  const std::optional<std::int64_t> value = readWhole(text);
  // The sign is tested before the casts: -1 cast to unsigned would be 2^64 - 1 and could pass as a
  // huge count.
  if (value && *value >= 0 && static_cast<std::uint64_t>(*value) >= low &&
      static_cast<std::uint64_t>(*value) <= high) {
    return {static_cast<std::uint64_t>(*value), ""};
  }
  return {
      std::nullopt,
      refusal(name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high),
              text)};
}

}  // namespace cli
