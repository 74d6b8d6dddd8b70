// The evaluation's reports: markdown for people and doc/evaluation.md, csv for
// other tools.
#ifndef EVALUATE_REPORT_H_
#define EVALUATE_REPORT_H_

#include <string>

#include "evaluate/evaluation.h"

namespace evaluate {

std::string markdownReport(const Evaluation& evaluation);

// One row per scored run: the comparison's, then the coverage check's.
std::string csvReport(const Evaluation& evaluation);

}  // namespace evaluate

#endif  // EVALUATE_REPORT_H_
