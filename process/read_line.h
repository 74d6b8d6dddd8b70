// readLine: the next line from a descriptor, of bounded length, by a
// deadline.
#ifndef PROCESS_READ_LINE_H_
#define PROCESS_READ_LINE_H_

#include <cstddef>
#include <functional>
#include <string>

#include "stream/write_all.h"

namespace process {

struct LineResult {
  enum class Kind { line, timedOut, endOfOutput, overlong, failed };
  Kind kind = Kind::line;
  std::string line;  // without its line feed; for overlong, its first bytes
  int error = 0;     // the errno value of a failure
};

struct LineReadOptions {
  // The most bytes one read takes; 1 never reads past a line feed, so the
  // rest stays in the descriptor for another reader.
  std::size_t chunk = 4096;
  // Another descriptor to serve while the wait lasts: when it is readable,
  // drainSide is called (to keep a child from blocking on a full pipe); it
  // returns the descriptor to watch from then on, -1 once it is closed.
  int side = -1;
  std::function<int()> drainSide;
};

// Takes the next line out of buffer, reading fd (blocking or not) as
// needed until the deadline: a line of at most longest bytes before its
// line feed; overlong (nothing taken) when longer; endOfOutput at the end
// of fd, or at once when fd is -1, with what is left in buffer no line (a
// last line without its line feed is dropped by the caller, if it likes).
LineResult readLine(int fd, std::string& buffer, std::size_t longest, stream::Deadline deadline,
                    const LineReadOptions& options = {});

}  // namespace process

#endif  // PROCESS_READ_LINE_H_
