/*
 * Puts the way a program ended into words for the lockstep loop's problem texts.
 */
#include "ai/bandwrap_partner.h"

#include <string.h>

namespace bandwrap {

std::string describeEnding(const Ending& ending) {
  switch (ending.kind) {
    case Ending::Kind::exited:
      return "exit status " + std::to_string(ending.code);
    case Ending::Kind::signaled: {
      // Gives "KILL" for SIGKILL, without the SIG; a number that has no name gives null and is
      // shown as digits.
      const char* abbrev = sigabbrev_np(ending.code);
      if (abbrev == nullptr) return "signal " + std::to_string(ending.code);
      return std::string("signal SIG") + abbrev;
    }
    case Ending::Kind::killed:
      return "killed by bandwrap";
    case Ending::Kind::unknown:
      break;
  }
  return "an unknown end";
}

}  // namespace bandwrap
