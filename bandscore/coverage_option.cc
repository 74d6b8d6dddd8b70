#include "bandscore/coverage_option.h"

#include <cstdint>
#include <cstdlib>

#include "stream/decimal_number.h"

namespace bandscore {

using stream::DecimalParse;
using stream::kMostDecimals;
using stream::Number;
using stream::parseDecimal;

std::optional<double> alphaForCoverage(const std::string& text) {
  const DecimalParse parse = parseDecimal(text, kMostDecimals);
  constexpr Number kOne = 1000000000000000000;  // 10^18: 1 in units of 10^-18
  if (parse.kind != DecimalParse::Kind::number || parse.nbr <= 0 || parse.nbr >= kOne) {
    return std::nullopt;
  }
  // 1 - P in units of 10^-18, written out as a decimal and read once: the
  // one rounding is strtod's, to the nearest double.
  const std::string digits = std::to_string(kOne - parse.nbr);
  const std::string complement = "0." + std::string(18 - digits.size(), '0') + digits;
  return std::strtod(complement.c_str(), nullptr);
}

}  // namespace bandscore
