// The reference methods: each published calibration rule on each center,
// run in-process over a whole stream, one band after each number.
#ifndef EVALUATE_REFERENCE_METHOD_H_
#define EVALUATE_REFERENCE_METHOD_H_

#include <string>
#include <vector>

#include "evaluate/center.h"
#include "stream/band.h"

namespace evaluate {

enum class CalibrationKind { aci, quantileTracking, residualQuantiles };

struct ReferenceMethod {
  std::string name;
  CenterKind center;
  CalibrationKind calibration;
};

// The six: ACI, quantile tracking and residual quantiles, each on the last
// value and on Holt.
const std::vector<ReferenceMethod>& referenceMethods();

// The band answered after each of nbrs, aiming at the share coverage of
// bands that hold the next number. Each band is the center's forecast with
// the calibration's offsets, rounded outward to whole numbers; a band is
// scored (err_t) by whether it held y_t as answered.
std::vector<stream::Band> runReference(const ReferenceMethod& method,
                                       const std::vector<stream::Number>& nbrs, double coverage);

}  // namespace evaluate

#endif  // EVALUATE_REFERENCE_METHOD_H_
