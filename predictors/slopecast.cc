// slopecast: answers the least-squares line through every number so far,
// evaluated one step beyond the next position and rounded, less and plus 6.
#include "predictors/slopecast_band.h"
#include "stream/stream.h"

int main() {
  stream::startUp();
  stream::LineReader reader;
  slopecast::RegressionSums sums;
  while (const auto line = reader.nextLine()) {
    const stream::ParseResult parsed = stream::parseNumber(*line);
    if (!parsed.ok) continue;  // a line that does not parse changes nothing
    const stream::Band band = slopecast::slopecastBand(sums, parsed.nbr);
    stream::writeAnswer(band.lower, band.upper);
  }
  return stream::finishRun(reader);
}
