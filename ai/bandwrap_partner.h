// Partner: the predictor program bandwrap talks to, as the lockstep loop
// sees it: send a number's line, read one answer line, look for output
// beyond it, and end it. The program runs as a child process (see
// bandwrap_child.h); tests hand in scripted partners.
#ifndef AI_BANDWRAP_PARTNER_H_
#define AI_BANDWRAP_PARTNER_H_

#include <chrono>
#include <string>
#include <string_view>

namespace bandwrap {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// The longest answer line taken, line feed excluded; the longest proper one,
// two 20-byte numbers and a blank, is 41 bytes.
constexpr std::size_t kLongestAnswerLine = 256;

// How sending a line went.
struct Sent {
  enum class Kind { done, timedOut, closed, failed };
  Kind kind = Kind::done;
  int error = 0;  // the errno value of a failure
};

// How reading an answer line went.
struct Reply {
  enum class Kind { line, timedOut, endOfOutput, overlong, failed };
  Kind kind = Kind::line;
  std::string line;  // without its line feed
  int error = 0;     // the errno value of a failure
};

// How the program ended.
struct Ending {
  enum class Kind { exited, signaled, killed, unknown };
  Kind kind = Kind::unknown;
  int code = 0;            // the exit status or the signal number
  bool wroteMore = false;  // output came after the last answer line
};

// "exit status 3", "signal SIGKILL".
std::string describeEnding(const Ending& ending);

class Partner {
 public:
  virtual ~Partner() = default;

  // Writes all of bytes to the program's input.
  virtual Sent send(std::string_view bytes, Deadline deadline) = 0;

  // Reads the next line of the program's output.
  virtual Reply readLine(Deadline deadline) = 0;

  // True when output is waiting beyond the lines already taken.
  virtual bool hasMoreOutput() = 0;

  // Closes the program's input, reads its output to the end and waits for
  // it to end until the deadline; past it the program's group is killed.
  // The program is reaped.
  virtual Ending finish(Deadline deadline) = 0;

  // Kills the program's group at once and reaps the program.
  virtual Ending stop() = 0;
};

}  // namespace bandwrap

#endif  // AI_BANDWRAP_PARTNER_H_
