// pearsight: answers the number just read, scaled by the correlation between
// position and value of every number so far, less and plus 10.
#include "predictors/pearsight_band.h"
#include "stream/stream.h"

int main() {
  pearsight::PearsonSums sums;
  return stream::answerEachLine(
      [&sums](stream::Number nbr) { return pearsight::pearsightBand(sums, nbr); });
}
