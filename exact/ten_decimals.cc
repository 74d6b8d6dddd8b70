#include "exact/ten_decimals.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "exact/nearest_double.h"

namespace exact {
namespace {

constexpr std::uint64_t kTenToTheTen = 10000000000;

// x = significand * 2^exponent with its sign apart; for finite x.
struct Decomposed {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

Decomposed decompose(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  Decomposed parts{(bits >> 63) != 0, fraction, -1074};
  if (biased != 0) {
    parts.significand = fraction | (std::uint64_t{1} << 52);
    parts.exponent = biased - 1075;
  }
  return parts;
}

// value / 2^shift rounded to the nearest integer, ties to even; value is
// below 2^87, shift at least 0.
unsigned __int128 shiftRoundingToEven(unsigned __int128 value, int shift) {
  if (shift == 0) return value;
  if (shift > 87) return 0;  // value < 2^87 <= 2^(shift-1): below one half
  unsigned __int128 quotient = value >> shift;
  unsigned __int128 rest = value & ((static_cast<unsigned __int128>(1) << shift) - 1);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rest > half || (rest == half && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

int leadingZeros(unsigned __int128 value) {
  std::uint64_t top = static_cast<std::uint64_t>(value >> 64);
  if (top != 0) return __builtin_clzll(top);
  return 64 + __builtin_clzll(static_cast<std::uint64_t>(value));
}

}  // namespace

double roundToTenDecimals(double x) {
  if (!std::isfinite(x)) return x;
  // From 2^53 up every double is a whole number, so it has no decimals.
  if (std::fabs(x) >= 0x1p53) return x;
  Decomposed parts = decompose(x);
  // Below 2^53 the exponent is at most 0: x * 10^10 = significand * 10^10 / 2^shift.
  unsigned __int128 scaled = static_cast<unsigned __int128>(parts.significand) * kTenToTheTen;
  unsigned __int128 tenBillionths = shiftRoundingToEven(scaled, -parts.exponent);
  if (tenBillionths == 0) return parts.negative ? -0.0 : 0.0;
  // Below 2^53 the count of ten-billionths is exact as a double, and so is
  // 10^10: one correctly rounded division gives the nearest double.
  if (tenBillionths < (static_cast<unsigned __int128>(1) << 53)) {
    const double quotient = static_cast<double>(static_cast<std::uint64_t>(tenBillionths)) / 1e10;
    return parts.negative ? -quotient : quotient;
  }
  // tenBillionths / 10^10, with the dividend moved up to the top bit so that the
  // quotient keeps more than 54 bits and the remainder only decides the sticky bit.
  int lead = leadingZeros(tenBillionths);
  unsigned __int128 dividend = tenBillionths << lead;
  unsigned __int128 quotient = dividend / kTenToTheTen;
  bool inexact = dividend - quotient * kTenToTheTen != 0;
  return nearestDouble(WideMagnitude{quotient, 0}, -lead, inexact, parts.negative);
}

}  // namespace exact
