// DecimalInteger: a signed integer of any size, kept in decimal digits, as
// an independent check of sums in binary. Slow and plain on purpose.
#ifndef EXACT_TESTING_DECIMAL_INTEGER_H_
#define EXACT_TESTING_DECIMAL_INTEGER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class DecimalInteger {
 public:
  DecimalInteger() = default;
  explicit DecimalInteger(__int128 value) { add(value); }

  void add(__int128 term);
  void add(const DecimalInteger& term);

  // Decimal text with a leading '-' when negative: "0", "-12".
  std::string text() const;

  // The nearest double, ties to even, read from text() by strtod.
  double nearestDouble() const;

 private:
  static constexpr std::uint32_t kBase = 1000000000;

  static int compareMagnitudes(const std::vector<std::uint32_t>& a,
                               const std::vector<std::uint32_t>& b);
  static void addMagnitude(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
  // a - b, for a not below b.
  static void subtractMagnitude(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

  bool negative_ = false;
  std::vector<std::uint32_t> digits_;  // base 10^9, least significant first; empty for 0
};

}  // namespace testing_support

#endif  // EXACT_TESTING_DECIMAL_INTEGER_H_
