// The quantile function of the standard normal law, for the starting width
// of the bands: computed once, at start-up.
#ifndef ADAPTBAND_NUMERIC_NORMAL_QUANTILE_H_
#define ADAPTBAND_NUMERIC_NORMAL_QUANTILE_H_

namespace adaptband {

// The x with P(Z <= x) = p for a standard normal Z, 0 < p < 1, to about
// nine significant digits (a rational start refined by Newton steps).
double normalQuantile(double p);

}  // namespace adaptband

#endif  // ADAPTBAND_NUMERIC_NORMAL_QUANTILE_H_
