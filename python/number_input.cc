#include "python/number_input.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "stream/decimal_number.h"
#include "stream/rounded_decimal.h"
#include "stream/scaled_number.h"

namespace numberstream_python {
namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr std::int64_t kTwoTo53 = std::int64_t{1} << 53;
constexpr double kTwoTo52 = 4503599627370496.0;
// Beyond this a float is out of range at any count of decimals (10^19 > 2^63).
constexpr double kLargestReal = 1e19;

const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
const std::int64_t kWholePowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000};

std::string outOfRange(const std::string& shown, int decimals) {
  if (decimals <= 0) return shown + " is out of range (beyond 64 bits)";
  return shown + " is out of range (beyond 64 bits in units of 10^-" + std::to_string(decimals) +
         ")";
}

Scaled refusedAs(std::string fault) { return {false, 0, std::move(fault)}; }

// text read as the program reads a line, with shown naming the value.
Scaled readAsProgram(std::string_view text, const std::string& shown, int decimals) {
  if (decimals != stream::kWholeNumbers) {
    // As adaptband --decimals D reads a reading: more digits, or an
    // exponent, rounded to D decimals, half to even.
    const stream::RoundedDecimal rounded =
        stream::readRoundedDecimal(text, static_cast<unsigned>(decimals));
    switch (rounded.kind) {
      case stream::RoundedDecimal::Kind::exact:
      case stream::RoundedDecimal::Kind::rounded:
        return {true, rounded.nbr, ""};
      case stream::RoundedDecimal::Kind::missing:
        return refusedAs(shown + " is not a number (drop or fill missing values)");
      case stream::RoundedDecimal::Kind::outOfRange:
        return refusedAs(outOfRange(shown, decimals));
      case stream::RoundedDecimal::Kind::notNumber:
        return refusedAs(shown + " is not a number");
    }
  }
  const stream::ScaledRead read = stream::readScaled(text, decimals);
  switch (read.kind) {
    case stream::ScaledRead::Kind::number:
      return {true, read.nbr, ""};
    case stream::ScaledRead::Kind::notNumber:
      return refusedAs(shown + " is not a number");
    case stream::ScaledRead::Kind::decimalNotRead:
      return refusedAs(shown +
                       " is not a whole number (decimals=D reads D digits after the point)");
    case stream::ScaledRead::Kind::tooManyDecimals:
      return refusedAs(shown + " has more than " + std::to_string(decimals) +
                       " digits after the point");
    case stream::ScaledRead::Kind::outOfRange:
      return refusedAs(outOfRange(shown, decimals));
  }
  return refusedAs(shown + " is not a number");
}

}  // namespace

std::string realText(double value) {
  char text[64];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

Scaled scaleWhole(std::int64_t value, int decimals) {
  if (decimals <= 0) return {true, value, ""};
  std::int64_t scaled = 0;
  if (__builtin_mul_overflow(value, kWholePowersOfTen[decimals], &scaled)) {
    return refusedAs(outOfRange(std::to_string(value), decimals));
  }
  return {true, scaled, ""};
}

Scaled scaleReal(double value, int decimals) {
  if (std::isnan(value)) return refusedAs("nan is not a number (drop or fill missing values)");
  if (std::isinf(value)) return refusedAs(realText(value) + " is not a finite number");
  if (decimals == stream::kWholeNumbers) {
    if (std::trunc(value) != value) {
      return refusedAs(realText(value) +
                       " is not a whole number (decimals=D reads D digits after the point)");
    }
    if (value < -kTwoTo63 || value >= kTwoTo63) return refusedAs(outOfRange(realText(value), 0));
    return {true, static_cast<stream::Number>(value), ""};
  }
  // At once for most values: below 2^52 units of 10^-D a double's neighbours
  // lie less than a unit apart, so at most one decimal of D digits reads as
  // value, and it is then the shortest text's. Whether the nearest whole
  // number of units is it, one division tells (both exact, rounded once).
  const double units = value * kPowersOfTen[decimals];
  if (std::fabs(units) < kTwoTo52) {
    const double nearest = std::nearbyint(units);
    if (nearest / kPowersOfTen[decimals] == value) {
      return {true, static_cast<stream::Number>(nearest), ""};
    }
  }
  if (std::fabs(value) >= kLargestReal) return refusedAs(outOfRange(realText(value), decimals));
  // The shortest digits that read back as value, written without exponent:
  // the text print(value) gives a file, as the program reads it.
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (end.ec != std::errc()) {
    // Over 60 digits: a value below 10^-40 or so, digits far beyond 18.
    return refusedAs(realText(value) + " has more than " + std::to_string(decimals) +
                     " digits after the point");
  }
  return readAsProgram(std::string_view(text, static_cast<std::size_t>(end.ptr - text)),
                       realText(value), decimals);
}

Scaled scaleText(std::string_view text, int decimals) {
  return readAsProgram(text, "'" + std::string(text) + "'", decimals);
}

double realOf(stream::Number bound, int decimals) {
  if (decimals <= 0) return static_cast<double>(bound);
  // Both exact below 2^53, and one division rounds once: the nearest double.
  if (bound > -kTwoTo53 && bound < kTwoTo53) {
    return static_cast<double>(bound) / kPowersOfTen[decimals];
  }
  char text[stream::kDecimalCapacity + 1];
  *stream::formatDecimal(bound, static_cast<unsigned>(decimals), text) = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace numberstream_python
