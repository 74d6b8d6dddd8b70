#include "stream/answer.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "stream/write_all.h"

namespace stream {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t kPowersOfTen[] = {1,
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
                                          1000000000000000000,
                                          10000000000000000000u};

// The count of decimal digits of value, 1 for zero.
unsigned decimalLength(std::uint64_t value) {
  // Setting the lowest bit changes no digit count (powers of ten are even)
  // and makes zero count as one digit.
  const std::uint64_t odd = value | 1;
  // bits * log10(2) rounded down, then one up if odd reaches the next power.
  const unsigned bits = 64 - static_cast<unsigned>(__builtin_clzll(odd));
  const unsigned guess = (bits * 1233) >> 12;
  return guess + (odd >= kPowersOfTen[guess] ? 1 : 0);
}

// Writes the decimal of magnitude at out and returns the end: the digits
// are placed from the last, two at a time.
char* formatDigits(std::uint64_t magnitude, char* out) {
  char* const end = out + decimalLength(magnitude);
  char* digit = end;
  while (magnitude >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    digit -= 2;
    std::memcpy(digit, kDigitPairs + pair, 2);
  }
  if (magnitude >= 10) {
    std::memcpy(digit - 2, kDigitPairs + 2 * magnitude, 2);
  } else {
    digit[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

// Writes the decimal of value at out and returns the end.
char* formatNumber(Number value, char* out) {
  // The magnitude in unsigned arithmetic: -kNumberMin does not fit a Number.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  return formatDigits(magnitude, out);
}

}  // namespace

std::size_t formatAnswer(Number lower, Number upper, char* out) {
  char* end = formatNumber(lower, out);
  *end++ = ' ';
  end = formatNumber(upper, end);
  *end++ = '\n';
  return static_cast<std::size_t>(end - out);
}

void writeAnswer(Number lower, Number upper) {
  char line[kAnswerCapacity];
  const std::size_t length = formatAnswer(lower, upper, line);
  // A failed write is dropped: the loop goes on with the next line.
  (void)writeAll(STDOUT_FILENO, line, length);
}

}  // namespace stream
