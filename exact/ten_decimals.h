// Rounding a double to ten decimals, as printing it with ten digits after
// the point and reading the text back would, without the text.
#ifndef EXACT_TEN_DECIMALS_H_
#define EXACT_TEN_DECIMALS_H_

namespace exact {

// The double nearest to x rounded to a multiple of 10^-10, ties to even on
// the exact binary value of x; the sign of x is kept, also on a zero.
// Infinities and NaN come back as they are.
double roundToTenDecimals(double x);

}  // namespace exact

#endif  // EXACT_TEN_DECIMALS_H_
