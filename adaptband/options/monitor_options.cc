#include "adaptband/options/monitor_options.h"

#include "cli/option_value.h"

namespace adaptband {

std::string readMonitorOption(int code, const char* value, MonitorOptions& options) {
  switch (code) {
    case kDecimalsOption: {
      const cli::ValueRead<int> decimals = cli::readDecimals(value);
      if (!decimals.value) return decimals.error;
      options.decimals = *decimals.value;
      return "";
    }
    case kCheckOption:
      options.check = true;
      return "";
    case kKeyedOption:
      options.keyed = true;
      return "";
    case kMaxKeysOption: {
      const cli::ValueRead<std::uint64_t> keys =
          cli::readCount("the most keys", value, 1, kMostKeys);
      if (!keys.value) return keys.error;
      options.maxKeys = static_cast<std::size_t>(*keys.value);
      options.maxKeysGiven = true;
      return "";
    }
    case kStateOption:
      if (*value == '\0') return "the state file needs a name";
      options.statePath = value;
      return "";
    case kSaveEveryOption: {
      const cli::ValueRead<double> seconds = cli::readSavePeriod(value);
      if (!seconds.value) return seconds.error;
      options.saveEverySeconds = *seconds.value;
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
