// Replay: one stream sent to one predictor program exactly as a partner
// sends it, in lockstep: one number, then wait for its answer line (up to the
// timeout), and only then the next number.
#ifndef BANDSCORE_REPLAY_H_
#define BANDSCORE_REPLAY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bandscore/child_process.h"
#include "stream/band.h"

namespace bandscore {

using stream::Band;
using stream::Number;

struct Replay {
  std::size_t numbersSent = 0;
  std::vector<Band> bands;                // bands[t]: the answer to nbrs[t]
  std::vector<std::int64_t> latenciesNs;  // from sending nbrs[t] to its answer
  std::string problem;                    // one line; empty when none
};

// Called after each answer with the count of answers so far.
using AnswerCallback = std::function<void(std::size_t)>;

// Runs the program at path over nbrs. A program that misbehaves (hangs,
// ends early, answers garbage or more than one line, or lower above upper)
// is stopped at once; the replay keeps what it answered until then and
// names the problem. A program that skips a number meets the timeout.
Replay replay(const std::string& path, const std::vector<Number>& nbrs, Clock::duration timeout,
              const AnswerCallback& onAnswer = {});

// The same for a program started with arguments: command[0] is its path,
// the words after it its arguments.
Replay replayCommand(const std::vector<std::string>& command, const std::vector<Number>& nbrs,
                     Clock::duration timeout, const AnswerCallback& onAnswer = {});

// "0.2 s": a duration for problem texts.
std::string describeSeconds(Clock::duration duration);

}  // namespace bandscore

#endif  // BANDSCORE_REPLAY_H_
