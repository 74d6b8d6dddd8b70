/*
 * Looks at the line's text and the options already given, and suggests at most one option,
 * --column ahead of --decimals.
 */
#include "scoring/read_hint.h"

#include "stream/decimal_number.h"

namespace scoring {

std::string readHint(std::string_view line, const ReadRules& rules) {
  if (rules.column.empty() && line.find_first_of(",\t;") != std::string_view::npos) {
    return " (a table? read one of its columns with --column N or --column NAME)";
  }
  const int digits = stream::decimalsOf(line);
  // With rules.decimals at 2, a count of 3 still gets the hint and a count of 2 gets none.
  if (digits <= 0 || (rules.decimals >= 0 && digits <= rules.decimals)) return "";
  return " (for numbers with " + std::to_string(digits) + (digits == 1 ? " digit" : " digits") +
         " after the point, give --decimals " + std::to_string(digits) + ")";
}

}  // namespace scoring
