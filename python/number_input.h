// The numbers a Python caller hands the rule, in the units adaptband works
// in: with decimals D, a whole number of 10^-D, read as the program reads the
// same number written as text (a float as its shortest text, the digits
// Python's repr shows); without, a whole number. And the bounds back: with
// decimals, the double nearest to the decimal the program writes.
#ifndef PYTHON_NUMBER_INPUT_H_
#define PYTHON_NUMBER_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "stream/number.h"

namespace numberstream_python {

// A number read, or the words that say why not, starting with the value as
// text: "nan is not a number ...".
struct Scaled {
  bool ok = false;
  stream::Number nbr = 0;
  std::string fault;
};

// decimals: -1 (stream::kWholeNumbers) or 0 to 18 in each of these.
Scaled scaleWhole(std::int64_t value, int decimals);
Scaled scaleReal(double value, int decimals);
Scaled scaleText(std::string_view text, int decimals);

// The shortest text that reads back as value (Python's repr of it, but for
// the exponent's form).
std::string realText(double value);

// A bound in the data's units: the nearest double to bound / 10^decimals
// (the bound itself without decimals).
double realOf(stream::Number bound, int decimals);

}  // namespace numberstream_python

#endif  // PYTHON_NUMBER_INPUT_H_
