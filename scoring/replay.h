// Replay: one stream sent to one predictor program exactly as a partner
// sends it, in lockstep: one number, then wait for its answer line (up to the
// timeout), and only then the next number.
#ifndef SCORING_REPLAY_H_
#define SCORING_REPLAY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "process/child.h"
#include "stream/band.h"

namespace scoring {

using process::Clock;
using process::Deadline;
using stream::Band;
using stream::Number;

struct Replay {
  std::size_t numbersSent = 0;
  std::vector<Band> bands;                // bands[t]: the answer to nbrs[t]
  std::vector<std::int64_t> latenciesNs;  // from sending nbrs[t] to its answer
  std::string problem;                    // one line; empty when none
  std::vector<std::string> errorTail;     // the last lines it wrote on standard error
  int startError = 0;  // why the program could not be started (an errno value), or 0
};

// Called after each answer with the count of answers so far.
using AnswerCallback = std::function<void(std::size_t)>;

// Runs the program at path over nbrs, in a process group of its own. A
// program that misbehaves (hangs, ends early, answers garbage or lower above
// upper) is stopped at once; the replay keeps what it answered until then
// and names the problem. More answer lines than numbers are found at the
// latest once its input has ended and its output is drained; since where
// they are found depends on timing, such a replay keeps no numbers, bands
// or latencies, and its problem is the same wherever they were found. A
// program that skips a number meets the timeout. The program gets arguments as its argv
// (argv[0] first), or path alone.
Replay replay(const std::string& path, const std::vector<Number>& nbrs, Clock::duration timeout,
              const AnswerCallback& onAnswer = {}, const std::vector<std::string>& arguments = {});

}  // namespace scoring

#endif  // SCORING_REPLAY_H_
