#include "bandwrap/lockstep.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "lockstep/exchange.h"
#include "stream/answer.h"
#include "stream/answer_line.h"
#include "stream/decimal_number.h"
#include "stream/parse_number.h"
#include "stream/standard_error.h"
#include "stream/write_all.h"

namespace bandwrap {
namespace {

using stream::Band;

int writeStandardOutput(void*, const char* data, std::size_t size) {
  return stream::writeAll(1, data, size);
}

// Sends the number and takes the program's answer to it; the band answered
// for the number before meets this number meanwhile.
lockstep::Reply exchange(lockstep::Exchange& talk, stream::Number nbr,
                         const std::optional<Band>& previous,
                         conformal::BandCalibrator& calibrator) {
  const lockstep::Fault sent = talk.send(nbr);
  if (!sent.ok()) return lockstep::Reply{{}, sent, {}};
  // The program works on the number while the calibrator learns from it.
  if (previous) calibrator.observe(*previous, nbr);
  return talk.receive();
}

// The band as an answer line: whole numbers, or with decimals the bounds
// in the data's units (each a whole number of 10^-decimals: written exactly).
std::size_t formatBand(const Band& band, int decimals, char* text) {
  if (decimals == stream::kWholeNumbers) return stream::formatAnswer(band.lower, band.upper, text);
  const auto places = static_cast<unsigned>(decimals);
  char* end = stream::formatDecimal(band.lower, places, text);
  *end++ = ' ';
  end = stream::formatDecimal(band.upper, places, end);
  *end++ = '\n';
  return static_cast<std::size_t>(end - text);
}

// One word on standard error for the first skipped line of each kind that
// is worth a word (a decimal without --decimals, too many decimals, out of
// range); other text is skipped silently, as every predictor does.
void warnOnce(stream::ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line,
              int decimals, bool* warned) {
  if (kind == stream::ScaledRead::Kind::notNumber || warned[static_cast<int>(kind)]) return;
  warned[static_cast<int>(kind)] = true;
  stream::sayAs("bandwrap", stream::skippedLineText(kind, lineNumber, line, decimals));
}

}  // namespace

AnswerSink standardOutput() { return AnswerSink{writeStandardOutput, nullptr}; }

Outcome runLockstep(stream::LineReader& reader, Partner& partner,
                    conformal::BandCalibrator& calibrator, Clock::duration timeout,
                    const AnswerSink& sink, int decimals) {
  lockstep::Exchange talk(partner, timeout);
  std::optional<Band> previous;  // the program's band for the number before
  std::uint64_t lineNumber = 0;
  bool warned[stream::kScaledReadKinds] = {};
  while (const auto line = reader.nextLine()) {
    ++lineNumber;
    const stream::ScaledRead parsed = stream::readScaled(*line, decimals);
    if (parsed.kind != stream::ScaledRead::Kind::number) {
      warnOnce(parsed.kind, lineNumber, *line, decimals, warned);
      continue;
    }
    const lockstep::Reply answered = exchange(talk, parsed.nbr, previous, calibrator);
    if (!answered.fault.ok()) {
      partner.stop();
      return Outcome{Outcome::Kind::misbehaved, lockstep::describe(answered.fault)};
    }
    const Band band = calibrator.answer(answered.band);
    char text[2 * stream::kDecimalCapacity + 2];
    const std::size_t size = formatBand(band, decimals, text);
    if (sink.write(sink.context, text, size) == EPIPE) {
      partner.finish(Clock::now() + timeout);
      return Outcome{Outcome::Kind::outputClosed, ""};
    }
    // Any other failed write is dropped, as every program of the line
    // protocol does: the loop goes on with the next line.
    previous = answered.band;
  }
  if (reader.readEnd().failed()) {
    partner.finish(Clock::now() + timeout);
    return Outcome{Outcome::Kind::readFailure, ""};
  }
  const lockstep::Ended ended = talk.finish();
  if (!ended.fault.ok()) {
    partner.stop();
    return Outcome{Outcome::Kind::misbehaved, lockstep::describe(ended.fault)};
  }
  return Outcome{};
}

}  // namespace bandwrap
