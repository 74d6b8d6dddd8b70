/*
 * Keeps a signed sum as a sign and base 10^9 groups, so its size is bound only by memory and its
 * decimal text comes straight from the groups. The __int128 overload splits its term into groups
 * and hands it to the other add, which adds or subtracts magnitudes by sign. Between calls the top
 * group is nonzero, which comparing by length relies on.
 */
#include "exact/testing/decimal_integer.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

void DecimalInteger::add(__int128 term) {
  DecimalInteger other;
  other.negative_ = term < 0;
  unsigned __int128 magnitude = static_cast<unsigned __int128>(term);
  // Negated as unsigned, since the lowest __int128 has a magnitude, 2^127, that the signed type
  // can't hold.
  if (other.negative_) magnitude = ~magnitude + 1;
  while (magnitude != 0) {
    other.digits_.push_back(static_cast<std::uint32_t>(magnitude % kBase));
    magnitude /= kBase;
  }
  add(other);
}

void DecimalInteger::add(const DecimalInteger& term) {
  if (term.digits_.empty()) return;
  if (digits_.empty() || negative_ == term.negative_) {
    if (digits_.empty()) negative_ = term.negative_;
    addMagnitude(digits_, term.digits_);
    return;
  }
  if (compareMagnitudes(digits_, term.digits_) >= 0) {
    subtractMagnitude(digits_, term.digits_);
  } else {
    // The term is larger, so the subtraction runs the other way round, on a copy: 5 plus -12
    // becomes 12 - 5 with the term's minus.
    std::vector<std::uint32_t> result = term.digits_;
    subtractMagnitude(result, digits_);
    digits_ = result;
    negative_ = term.negative_;
  }
  while (!digits_.empty() && digits_.back() == 0) digits_.pop_back();
  if (digits_.empty()) negative_ = false;
}

int DecimalInteger::compareMagnitudes(const std::vector<std::uint32_t>& a,
                                      const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t index = a.size(); index-- > 0;) {
    if (a[index] != b[index]) return a[index] < b[index] ? -1 : 1;
  }
  return 0;
}

void DecimalInteger::addMagnitude(std::vector<std::uint32_t>& a,
                                  const std::vector<std::uint32_t>& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  std::uint32_t carry = 0;
  for (std::size_t index = 0; index < a.size(); ++index) {
    // At most 999999999 * 2 + 1 = 1999999999, which fits 32 bits.
    std::uint32_t sum = a[index] + carry + (index < b.size() ? b[index] : 0);
    carry = sum >= kBase ? 1 : 0;
    a[index] = sum - carry * kBase;
  }
  if (carry != 0) a.push_back(carry);
}

void DecimalInteger::subtractMagnitude(std::vector<std::uint32_t>& a,
                                       const std::vector<std::uint32_t>& b) {
  std::uint32_t borrow = 0;
  for (std::size_t index = 0; index < a.size(); ++index) {
    std::uint32_t taken = borrow + (index < b.size() ? b[index] : 0);
    borrow = a[index] < taken ? 1 : 0;
    // The base goes in before taken comes off: 0 less 1 leaves 999999999 and borrows 1.
    a[index] = a[index] + borrow * kBase - taken;
  }
}

std::string DecimalInteger::text() const {
  if (digits_.empty()) return "0";
  std::string out = negative_ ? "-" : "";
  char group[16];
  std::snprintf(group, sizeof group, "%u", digits_.back());
  out += group;
  for (std::size_t index = digits_.size() - 1; index-- > 0;) {
    // Zero-padded, or groups 0 and 1 would read "10" instead of "1000000000".
    std::snprintf(group, sizeof group, "%09u", digits_[index]);
    out += group;
  }
  return out;
}

double DecimalInteger::nearestDouble() const {
  std::string digits = text();
  return std::strtod(digits.c_str(), nullptr);
}

}  // namespace testing_support
