#include "stream/parse_number.h"

#include <cstddef>
#include <cstdint>

namespace stream {
namespace {

constexpr std::size_t kOverflowTextMinimum = 19;  // shortest text the limit rule covers
constexpr std::size_t kShortestUnsafe = 19;       // fewest digits that can leave the range

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned digitValue(char c) { return static_cast<unsigned>(c - '0'); }

// Number of bytes taken by an optional leading sign.
std::size_t signLength(std::string_view line) {
  return !line.empty() && (line[0] == '+' || line[0] == '-') ? 1 : 0;
}

Number limitForSign(std::string_view line) {
  return !line.empty() && line[0] == '-' ? kNumberMin : kNumberMax;
}

// Accumulates digits from the start of text into *value while they fit in
// 64 unsigned bits. Returns the number of digits taken before the first
// non-digit byte or before the digit that would overflow; *overflowed tells
// which.
std::size_t accumulateDigits(std::string_view text, std::uint64_t* value, bool* overflowed) {
  std::uint64_t n = 0;
  std::size_t i = 0;
  *overflowed = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (__builtin_mul_overflow(n, std::uint64_t{10}, &n) ||
        __builtin_add_overflow(n, std::uint64_t{digitValue(text[i])}, &n)) {
      *overflowed = true;
      break;
    }
  }
  *value = n;
  return i;
}

// Every underscore has a digit right before and right after it.
bool underscoresBetweenDigits(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '_') continue;
    if (i == 0 || i + 1 == line.size() || !isDigit(line[i - 1]) || !isDigit(line[i + 1])) {
      return false;
    }
  }
  return true;
}

// The Number that comes with a failure on a line that is not sign and digits
// only: the limit on the sign's side when a long line's digits overflow 64
// unsigned bits before its first non-digit byte, else 0.
Number failedNumber(std::string_view line, bool overflowed) {
  if (overflowed && line.size() >= kOverflowTextMinimum && underscoresBetweenDigits(line)) {
    return limitForSign(line);
  }
  return 0;
}

// Sign and 1 to 18 bytes: no value of that many digits leaves the range,
// and no line that short fails with anything but 0.
ParseResult parseShort(std::string_view line, std::size_t sign) {
  std::uint64_t magnitude = 0;
  for (std::size_t i = sign; i < line.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(line[i]) - unsigned{'0'};
    if (digit > 9) return {0, false};
    magnitude = magnitude * 10 + digit;
  }
  const Number value = static_cast<Number>(magnitude);
  return {line[0] == '-' ? -value : value, true};
}

// Any other line: 19 digits or more, or none.
ParseResult parseLong(std::string_view line, std::size_t sign) {
  const std::string_view digits = line.substr(sign);
  std::uint64_t magnitude = 0;
  bool overflowed = false;
  const std::size_t taken = accumulateDigits(digits, &magnitude, &overflowed);
  if (overflowed) {
    // The text is out of range whatever follows; what follows decides
    // whether it counts as a range failure or a malformed line.
    bool allDigits = true;
    for (std::size_t i = taken; i < digits.size(); ++i) allDigits = allDigits && isDigit(digits[i]);
    if (allDigits) return {limitForSign(line), false};
    return {failedNumber(line, true), false};
  }
  if (taken == 0 || taken != digits.size()) return {failedNumber(line, false), false};

  const bool negative = line[0] == '-';
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX};
  if (magnitude > limit) return {limitForSign(line), false};
  if (!negative) return {static_cast<Number>(magnitude), true};
  // -magnitude in two's complement, without a signed overflow at 2^63.
  return {static_cast<Number>(~magnitude + 1), true};
}

}  // namespace

ParseResult parseNumber(std::string_view line) {
  const std::size_t sign = signLength(line);
  const std::size_t digitCount = line.size() - sign;
  if (digitCount >= 1 && digitCount <= kShortestUnsafe - 1) return parseShort(line, sign);
  return parseLong(line, sign);
}

}  // namespace stream
