/*
 * Converts between decimal text and a whole number scaled by a power of ten, using integer
 * arithmetic alone. Parsing builds an unsigned magnitude from the digits on both sides of the
 * point and applies the sign last; formatting takes the magnitude apart again. decimalsOf relies
 * on parseDecimal to judge the text.
 */
#include "stream/decimal_number.h"

#include <cstdint>
#include <cstring>

namespace stream {

namespace {

// True for empty text, so parseDecimal checks separately that there is a digit at all.
bool allDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Appends the digits of text to magnitude; false when it leaves 64 bits.
bool appendDigits(std::string_view text, std::uint64_t& magnitude) {
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (__builtin_mul_overflow(magnitude, std::uint64_t{10}, &magnitude) ||
        __builtin_add_overflow(magnitude, digit, &magnitude)) {
      return false;
    }
  }
  return true;
}

bool appendZeros(std::size_t count, std::uint64_t& magnitude) {
  for (std::size_t i = 0; i < count; ++i) {
    if (__builtin_mul_overflow(magnitude, std::uint64_t{10}, &magnitude)) return false;
  }
  return true;
}

}  // namespace

DecimalParse parseDecimal(std::string_view text, unsigned decimals) {
  DecimalParse parse;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Comes before the size checks, so a long digit run ending in "x" is notNumber, not outOfRange.
  if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction)) {
    return parse;
  }
  if (fraction.size() > decimals) {
    parse.kind = DecimalParse::Kind::tooManyDecimals;
    return parse;
  }
  // The magnitude may reach 2^63 on the negative side only.
  std::uint64_t magnitude = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  // With 2 decimals "20.1" grows from 20 to 201 to 2010. The short-circuit stops at the first
  // overflow, before the magnitude is used further.
  if (!appendDigits(whole, magnitude) || !appendDigits(fraction, magnitude) ||
      !appendZeros(decimals - fraction.size(), magnitude) || magnitude > limit) {
    parse.kind = DecimalParse::Kind::outOfRange;
    return parse;
  }
  parse.kind = DecimalParse::Kind::number;
  // Negated in unsigned arithmetic, which wraps by definition: -2^63 fits.
  parse.nbr = static_cast<Number>(negative ? std::uint64_t{0} - magnitude : magnitude);
  return parse;
}

char* formatDecimal(Number scaled, unsigned decimals, char* out) {
  // The magnitude in unsigned arithmetic: -kNumberMin does not fit a Number.
  std::uint64_t magnitude = static_cast<std::uint64_t>(scaled);
  if (scaled < 0) {
    *out++ = '-';
    magnitude = std::uint64_t{0} - magnitude;
  }
  // Holds the digits in reverse. A magnitude up to 2^63 has 19 digits, and so does the zero
  // padding at 18 decimals.
  char digits[20];
  std::size_t count = 0;
  // Runs at least once, so zero yields the digit 0.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // At least one digit before the point: "0.05", not ".05".
  while (count < static_cast<std::size_t>(decimals) + 1) digits[count++] = '0';
  while (count > 0) {
    // count is the number of digits left: -25 at 2 decimals gives "-0", the point, then "25". At 0
    // decimals the loop ends before they match.
    if (count == decimals) *out++ = '.';
    *out++ = digits[--count];
  }
  return out;
}

int decimalsOf(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::size_t digits = point == std::string_view::npos ? 0 : text.size() - point - 1;
  // Checked before the narrowing casts below.
  if (digits > kMostDecimals) return -1;
  const bool reads =
      parseDecimal(text, static_cast<unsigned>(digits)).kind == DecimalParse::Kind::number;
  return reads ? static_cast<int>(digits) : -1;
}

}  // namespace stream
