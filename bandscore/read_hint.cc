#include "bandscore/read_hint.h"

#include "bandscore/decimal_number.h"

namespace bandscore {

namespace {

// The digits after the point of a decimal number that reads with that many
// decimals; 0 when the line is no such number or has none.
std::size_t digitsAfterPoint(std::string_view line) {
  const std::size_t point = line.find('.');
  if (point == std::string_view::npos) return 0;
  const std::size_t digits = line.size() - point - 1;
  if (digits == 0 || digits > kMostDecimals) return 0;
  const bool reads =
      parseDecimal(line, static_cast<unsigned>(digits)).kind == DecimalParse::Kind::number;
  return reads ? digits : 0;
}

}  // namespace

std::string readHint(std::string_view line, const ReadRules& rules) {
  if (rules.column.empty() && line.find_first_of(",\t;") != std::string_view::npos) {
    return " (a table? read one of its columns with --column N or --column NAME)";
  }
  const std::size_t digits = digitsAfterPoint(line);
  if (digits == 0 || (rules.decimals >= 0 && digits <= static_cast<std::size_t>(rules.decimals))) {
    return "";
  }
  return " (for numbers with " + std::to_string(digits) + (digits == 1 ? " digit" : " digits") +
         " after the point, give --decimals " + std::to_string(digits) + ")";
}

}  // namespace bandscore
