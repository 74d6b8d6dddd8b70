// Doubles in failure messages, in the exact hexadecimal form.
#ifndef EXACT_TESTING_HEXFLOAT_H_
#define EXACT_TESTING_HEXFLOAT_H_

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace testing_support {

inline std::string hexfloat(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// The bits of x: equal bits tell apart -0.0 from 0.0 and match NaN to NaN.
inline std::uint64_t bitsOf(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

}  // namespace testing_support

#endif  // EXACT_TESTING_HEXFLOAT_H_
