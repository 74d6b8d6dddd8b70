// The options of adaptband for monitoring data: decimals, keyed series, a
// verdict on each number and a state kept across runs. The command line
// hands each of them here by its code; the checks between them come after.
#ifndef ADAPTBAND_OPTIONS_MONITOR_OPTIONS_H_
#define ADAPTBAND_OPTIONS_MONITOR_OPTIONS_H_

#include <cstddef>
#include <string>

#include "stream/scaled_number.h"

namespace adaptband {

// The codes getopt_long returns for these options.
enum MonitorOption {
  kDecimalsOption = 1100,
  kCheckOption,
  kKeyedOption,
  kMaxKeysOption,
  kStateOption,
  kSaveEveryOption,
  kFormatOption = 1120,
  kInputOption,
  kNextBandOption,
  kPrometheusOption,
  kPrometheusEveryOption,
  kStaleAfterOption,
};

// The records on standard output (--format), and the lines read (--input).
enum class OutputFormat { plain, graphite, influx };
enum class InputFormat { plain, influx };

constexpr double kDefaultPrometheusEverySeconds = 15;

constexpr std::size_t kDefaultMaxKeys = 100000;
constexpr std::size_t kMostKeys = std::size_t{1} << 30;

struct MonitorOptions {
  int decimals = stream::kWholeNumbers;  // or 0 to 18
  bool check = false;
  bool keyed = false;
  std::size_t maxKeys = kDefaultMaxKeys;
  bool maxKeysGiven = false;
  std::string statePath;        // empty: no state kept
  double saveEverySeconds = 0;  // 0: at the end of input and on a signal only
  OutputFormat format = OutputFormat::plain;
  InputFormat input = InputFormat::plain;
  bool nextBand = false;       // graphite and influx records carry the next band
  std::string prometheusPath;  // empty: no exposition written
  double prometheusEverySeconds = kDefaultPrometheusEverySeconds;
  bool prometheusEveryGiven = false;
  double staleAfterSeconds = 0;  // 0: keys never stale
};

// Whether the run writes records beyond the plain answers: a format, an
// input, an exposition or stale keys asked for.
inline bool writesRecords(const MonitorOptions& options) {
  return options.format != OutputFormat::plain || options.input != InputFormat::plain ||
         options.nextBand || !options.prometheusPath.empty() || options.staleAfterSeconds > 0;
}

// Takes the option with this code and its value (nullptr for a flag);
// returns "" or one line naming the fault.
std::string readMonitorOption(int code, const char* value, MonitorOptions& options);

// The faults between options, once all are read: "" or one line.
std::string checkMonitorOptions(const MonitorOptions& options);

// The lines of the usage for these options.
std::string monitorUsage();

}  // namespace adaptband

#endif  // ADAPTBAND_OPTIONS_MONITOR_OPTIONS_H_
