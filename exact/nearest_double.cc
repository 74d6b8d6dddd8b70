#include "exact/nearest_double.h"

#include <cmath>

namespace exact {
namespace {

constexpr int kSignificandBits = 53;

std::uint64_t limb(WideMagnitude magnitude, int index) {
  switch (index) {
    case 0:
      return static_cast<std::uint64_t>(magnitude.low);
    case 1:
      return static_cast<std::uint64_t>(magnitude.low >> 64);
    case 2:
      return magnitude.high;
    default:
      return 0;
  }
}

// Number of significant bits, 0 for zero.
int bitLength(WideMagnitude magnitude) {
  for (int index = 2; index >= 0; --index) {
    std::uint64_t bits = limb(magnitude, index);
    if (bits != 0) return 64 * index + 64 - __builtin_clzll(bits);
  }
  return 0;
}

// The low 64 bits of magnitude >> shift, for 0 <= shift < 192.
std::uint64_t low64After(WideMagnitude magnitude, int shift) {
  int index = shift / 64;
  int offset = shift % 64;
  std::uint64_t bits = limb(magnitude, index) >> offset;
  if (offset != 0) bits |= limb(magnitude, index + 1) << (64 - offset);
  return bits;
}

// Whether any of the bits below position count is set, for count < 192.
bool anyBitBelow(WideMagnitude magnitude, int count) {
  int index = 0;
  for (; 64 * (index + 1) <= count; ++index) {
    if (limb(magnitude, index) != 0) return true;
  }
  int offset = count - 64 * index;
  if (offset == 0) return false;
  std::uint64_t mask = (std::uint64_t{1} << offset) - 1;
  return (limb(magnitude, index) & mask) != 0;
}

}  // namespace

double nearestDouble(WideMagnitude magnitude, int exponent, bool inexact, bool negative) {
  int length = bitLength(magnitude);
  std::uint64_t significand = limb(magnitude, 0);
  int shift = 0;
  if (length > kSignificandBits) {
    shift = length - kSignificandBits;
    significand = low64After(magnitude, shift) & ((std::uint64_t{1} << kSignificandBits) - 1);
    bool roundBit = (low64After(magnitude, shift - 1) & 1) != 0;
    bool sticky = inexact || anyBitBelow(magnitude, shift - 1);
    if (roundBit && (sticky || (significand & 1) != 0)) ++significand;
  }
  // A carry out of the top turns the significand into 2^53, which a double
  // still holds exactly: the power of two above comes out right.
  double value = std::ldexp(static_cast<double>(significand), shift + exponent);
  return negative ? -value : value;
}

}  // namespace exact
