// The text of a report's fields, the same in bandscore's reports and in
// evaluate's: a csv field and a real number.
#ifndef SCORING_REPORT_FIELDS_H_
#define SCORING_REPORT_FIELDS_H_

#include <string>

namespace scoring {

// A csv field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// The shortest text that reads back as the same double.
std::string shortestDouble(double x);

}  // namespace scoring

#endif  // SCORING_REPORT_FIELDS_H_
