/*
 * Turns an Ending or a duration into a short phrase for a message.
 */
#include "process/describe.h"

#include <cstdio>
#include <cstring>

namespace process {

std::string describeExit(const Ending& ending) {
  // Tested first, since such a child also has a kind and a signal, which would otherwise be named.
  if (ending.killed) return "killed by its parent";
  switch (ending.kind) {
    case Ending::Kind::exited:
      return "exit status " + std::to_string(ending.code);
    case Ending::Kind::signaled: {
      const char* abbrev = sigabbrev_np(ending.code);
      // sigabbrev_np knows no name for some numbers, so the number itself is given.
      if (abbrev == nullptr) return "signal " + std::to_string(ending.code);
      return std::string("signal SIG") + abbrev;
    }
    case Ending::Kind::running:
    case Ending::Kind::unknown:
      break;
  }
  return "unknown end";
}

std::string describeSeconds(Clock::duration duration) {
  const double seconds = std::chrono::duration<double>(duration).count();
  char text[32];
  // %g drops trailing zeros: 5.0 becomes 5.
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

}  // namespace process
