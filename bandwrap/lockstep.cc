#include "bandwrap/lockstep.h"

#include <cerrno>
#include <optional>

#include "lockstep/exchange.h"
#include "stream/answer.h"
#include "stream/parse_number.h"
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
  if (previous) conformal::observe(calibrator, *previous, nbr);
  return talk.receive();
}

}  // namespace

AnswerSink standardOutput() { return AnswerSink{writeStandardOutput, nullptr}; }

Outcome runLockstep(stream::LineReader& reader, Partner& partner,
                    conformal::BandCalibrator& calibrator, Clock::duration timeout,
                    const AnswerSink& sink) {
  lockstep::Exchange talk(partner, timeout);
  std::optional<Band> previous;  // the program's band for the number before
  while (const auto line = reader.nextLine()) {
    const stream::ParseResult parsed = stream::parseNumber(*line);
    if (!parsed.ok) continue;
    const lockstep::Reply answered = exchange(talk, parsed.nbr, previous, calibrator);
    if (!answered.fault.ok()) {
      partner.stop();
      return Outcome{Outcome::Kind::misbehaved, lockstep::describe(answered.fault)};
    }
    const Band band = conformal::answer(calibrator, answered.band);
    char text[stream::kAnswerCapacity];
    const std::size_t size = stream::formatAnswer(band.lower, band.upper, text);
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
