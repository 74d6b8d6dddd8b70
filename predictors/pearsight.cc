// pearsight: answers the number just read, scaled by the correlation between
// position and value of every number so far, less and plus 10.
#include "predictors/pearsight_band.h"
#include "stream/stream.h"

int main() {
  stream::startUp();
  stream::LineReader reader;
  pearsight::PearsonSums sums;
  while (const auto line = reader.nextLine()) {
    const stream::ParseResult parsed = stream::parseNumber(*line);
    if (!parsed.ok) continue;  // a line that does not parse changes nothing
    const stream::Band band = pearsight::pearsightBand(sums, parsed.nbr);
    stream::writeAnswer(band.lower, band.upper);
  }
  return stream::finishRun(reader);
}
