/*
 * Works on the digits as text, padding with zeros and then placing point and sign, so that nothing
 * is rounded.
 */
#include "bandscore/decimal_text.h"

#include <cstdint>

namespace bandscore {

std::string decimalText(stream::Number nbr, unsigned decimals) {
  // The magnitude in unsigned arithmetic, which holds 2^63 too.
  const std::uint64_t magnitude = nbr < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(nbr)
                                          : static_cast<std::uint64_t>(nbr);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    // Leaves at least one digit before the point: 5 with 2 decimals becomes 005, then 0.05.
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, 1, '.');
  }
  return nbr < 0 ? "-" + digits : digits;
}

}  // namespace bandscore
