// The level alpha = 1 - P of a coverage P, as the scores and the
// calibrations use it.
#ifndef EVALUATE_LEVEL_H_
#define EVALUATE_LEVEL_H_

namespace evaluate {

// 1 - P written to 15 significant digits and read back, so that P = 0.9 is
// alpha = 0.1 exactly as bandscore --alpha 0.1 reads it (the bare
// difference is 0.09999999999999998).
double alphaFor(double coverage);

}  // namespace evaluate

#endif  // EVALUATE_LEVEL_H_
