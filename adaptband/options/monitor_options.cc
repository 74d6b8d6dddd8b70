#include "adaptband/options/monitor_options.h"

#include <cmath>
#include <cstdlib>

#include "stream/decimal_number.h"
#include "stream/parse_number.h"

namespace adaptband {
namespace {

// A whole number from low to high, the whole text and nothing else.
bool readCount(const char* text, long long low, long long high, long long& value) {
  const stream::ParseResult parsed = stream::parseNumber(text);
  if (!parsed.ok || parsed.nbr < low || parsed.nbr > high) return false;
  value = parsed.nbr;
  return true;
}

std::string quoted(const char* value) { return std::string("'") + value + "'"; }

}  // namespace

std::string readMonitorOption(int code, const char* value, MonitorOptions& options) {
  long long count = 0;
  switch (code) {
    case kDecimalsOption:
      if (!readCount(value, 0, stream::kMostDecimals, count)) {
        return "the decimals must be a whole number from 0 to 18, not " + quoted(value);
      }
      options.decimals = static_cast<int>(count);
      return "";
    case kCheckOption:
      options.check = true;
      return "";
    case kKeyedOption:
      options.keyed = true;
      return "";
    case kMaxKeysOption:
      if (!readCount(value, 1, static_cast<long long>(kMostKeys), count)) {
        return "the most keys must be a whole number from 1 to " + std::to_string(kMostKeys) +
               ", not " + quoted(value);
      }
      options.maxKeys = static_cast<std::size_t>(count);
      options.maxKeysGiven = true;
      return "";
    case kStateOption:
      if (*value == '\0') return "the state file needs a name";
      options.statePath = value;
      return "";
    case kSaveEveryOption: {
      char* end = nullptr;
      const double seconds = std::strtod(value, &end);
      if (*value == '\0' || *end != '\0' || !(seconds > 0 && seconds <= kLongestSaveEvery)) {
        return "the seconds between saves must be a number above 0 and at most a year, not " +
               quoted(value);
      }
      options.saveEverySeconds = seconds;
      return "";
    }
    default:
      return "unknown option";
  }
}

std::string checkMonitorOptions(const MonitorOptions& options) {
  if (options.maxKeysGiven && !options.keyed) return "option '--max-keys' needs '--keyed'";
  if (options.saveEverySeconds > 0 && options.statePath.empty()) {
    return "option '--save-every' needs '--state'";
  }
  return "";
}

std::string monitorUsage() {
  return "      --decimals D   read numbers with up to D digits after the point, 0 to 18,\n"
         "                     and answer with D decimals\n"
         "      --check        end each answer with in or out: whether the number just\n"
         "                     read fell in the band answered for it (- before any)\n"
         "      --keyed        read KEY NUMBER [REST] and answer KEY LOWER UPPER [REST],\n"
         "                     a band for each key\n"
         "      --max-keys N   keep at most N keys, forgetting the least recently seen\n"
         "                     (default 100000)\n"
         "      --state FILE   start from the state in FILE if there is one; save it at\n"
         "                     the end of input and on INT, HUP or TERM\n"
         "      --save-every SECONDS  save the state that often as well\n";
}

}  // namespace adaptband
