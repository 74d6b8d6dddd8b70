// slopecast: answers the least-squares line through every number so far,
// evaluated one step beyond the next position and rounded, less and plus 6.
#include "predictors/slopecast_band.h"
#include "stream/stream.h"

int main() {
  slopecast::RegressionSums sums;
  return stream::answerEachLine(
      [&sums](stream::Number nbr) { return slopecast::slopecastBand(sums, nbr); });
}
