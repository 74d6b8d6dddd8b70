// The loop every predictor program runs, written once: start up, read the
// lines, parse each, answer it with the band the rule gives, and end the run
// with its exit status. A program is its rule and this call.
#ifndef STREAM_ANSWER_LOOP_H_
#define STREAM_ANSWER_LOOP_H_

#include "stream/answer.h"
#include "stream/band.h"
#include "stream/line_reader.h"
#include "stream/parse_number.h"
#include "stream/run.h"

namespace stream {

// What becomes of a line that is not a number.
enum class UnparsedLine {
  skipped,   // no answer, and the rule never sees it
  answered,  // the rule is given the parser's Number for it (see parseNumber)
};

// Runs rule, a callable taking a Number and returning the Band to answer,
// over standard input until its end; returns the exit status of finishRun.
template <UnparsedLine unparsed = UnparsedLine::skipped, typename Rule>
int answerEachLine(Rule&& rule) {
  startUp();
  LineReader reader;
  while (const auto line = reader.nextLine()) {
    const ParseResult parsed = parseNumber(*line);
    if (unparsed == UnparsedLine::skipped && !parsed.ok) continue;
    const Band band = rule(parsed.nbr);
    writeAnswer(band.lower, band.upper);
  }
  return finishRun(reader);
}

}  // namespace stream

#endif  // STREAM_ANSWER_LOOP_H_
