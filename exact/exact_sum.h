// ExactSum: a signed integer of 192 bits that sums products of two Numbers
// without ever wrapping, and gives its value rounded once to a double.
//
// Every term lies within 2^126 in magnitude, so even 2^63 terms stay below
// 2^189: no run of numbers can make it wrap.
#ifndef EXACT_EXACT_SUM_H_
#define EXACT_EXACT_SUM_H_

#include <cstdint>

namespace exact {

struct ExactSum {
  unsigned __int128 low = 0;  // bits 0 to 127
  std::uint64_t high = 0;     // bits 128 to 191, two's complement over all 192

  // Adds a signed term, sign-extended to 192 bits.
  void add(__int128 term) {
    unsigned __int128 bits = static_cast<unsigned __int128>(term);
    unsigned __int128 sum = low + bits;
    std::uint64_t carry = sum < low ? 1 : 0;
    std::uint64_t extension = term < 0 ? ~std::uint64_t{0} : 0;
    high += extension + carry;
    low = sum;
  }

  // The exact value rounded to the nearest double, ties to even.
  double nearest() const {
    std::uint64_t bottom = static_cast<std::uint64_t>(low);
    std::int64_t value = static_cast<std::int64_t>(bottom);
    std::uint64_t extension = value < 0 ? ~std::uint64_t{0} : 0;
    bool fitsNumber =
        static_cast<unsigned __int128>(static_cast<__int128>(value)) == low && high == extension;
    if (fitsNumber) return static_cast<double>(value);
    return nearestWide();
  }

  // The rounding of nearest() for any value, also one within 64 bits.
  double nearestWide() const;
};

}  // namespace exact

#endif  // EXACT_EXACT_SUM_H_
