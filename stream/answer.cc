#include "stream/answer.h"

#include <cstdint>

#include <unistd.h>

#include "stream/write_all.h"

namespace stream {
namespace {

// Writes the decimal of value at out and returns the end.
char* formatNumber(Number value, char* out) {
  // The magnitude in unsigned arithmetic: -kNumberMin does not fit a Number.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = ~magnitude + 1;
  }
  char digits[20];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (first != digits + sizeof digits) *out++ = *first++;
  return out;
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
