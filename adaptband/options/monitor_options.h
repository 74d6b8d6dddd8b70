// The options of adaptband for monitoring data: decimals, keyed series, a
// verdict on each number and a state kept across runs. The command line
// hands each of them here by its code; the checks between them come after.
#ifndef ADAPTBAND_OPTIONS_MONITOR_OPTIONS_H_
#define ADAPTBAND_OPTIONS_MONITOR_OPTIONS_H_

#include <cstddef>
#include <cstdint>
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
  kCheckpointFieldOption,
  kShardOption,
  kPrintCheckpointOption,
  kFormatOption = 1120,
  kInputOption,
  kNextBandOption,
  kPrometheusOption,
  kPrometheusEveryOption,
  kStaleAfterOption,
  kThreadsOption,
  kSeverityOption = 1140,
  kVerdictAfterOption,
  kAlertsOption,
  kAlertAfterOption,
  kClearAfterOption,
  kRefuseOlderOption,
};

// The records on standard output (--format), and the lines read (--input).
enum class OutputFormat { plain, graphite, influx };
enum class InputFormat { plain, influx };

constexpr double kDefaultPrometheusEverySeconds = 15;

constexpr std::size_t kDefaultMaxKeys = 100000;
constexpr std::size_t kMostKeys = std::size_t{1} << 30;
// The highest field --checkpoint-field takes: a line holds at most that
// many fields of one byte each.
constexpr std::uint64_t kLastCheckpointField = 32768;
// The most shards of --shard I/N.
constexpr std::uint64_t kMostShards = std::uint64_t{1} << 32;
// The most threads of --threads N.
constexpr std::uint64_t kMostThreads = 256;
// The most readings of --verdict-after, --alert-after and --clear-after.
constexpr std::uint64_t kMostVerdictReadings = std::uint64_t{1} << 32;

struct MonitorOptions {
  int decimals = stream::kWholeNumbers;  // or 0 to 18
  bool check = false;
  bool keyed = false;
  std::size_t maxKeys = kDefaultMaxKeys;
  bool maxKeysGiven = false;
  std::string statePath;        // empty: no state kept
  double saveEverySeconds = 0;  // 0: at the end of input and on a signal only
  int checkpointField = 0;      // 0: no checkpoint kept, else the field (3 or more)
  std::uint64_t shardIndex = 0;
  std::uint64_t shardCount = 1;  // 1: every key
  bool shardGiven = false;
  bool printCheckpoint = false;  // --print-checkpoint: tell the state's checkpoint, and end
  OutputFormat format = OutputFormat::plain;
  InputFormat input = InputFormat::plain;
  bool nextBand = false;       // graphite and influx records carry the next band
  std::string prometheusPath;  // empty: no exposition written
  double prometheusEverySeconds = kDefaultPrometheusEverySeconds;
  bool prometheusEveryGiven = false;
  double staleAfterSeconds = 0;    // 0: keys never stale
  unsigned threads = 1;            // --threads N: the keys split over N threads
  bool severity = false;           // --check: an out carries how far out it fell
  std::uint64_t verdictAfter = 0;  // a key's first readings given no verdict
  bool alerts = false;             // write the alerts' openings and closings only
  std::uint64_t alertAfter = 1;    // outs in a row that open an alert
  std::uint64_t clearAfter = 1;    // ins in a row that close it
  bool alertAfterGiven = false;
  bool clearAfterGiven = false;
  bool refuseOlder = false;  // --keyed: a reading timed before its key's latest is refused
};

// Whether the run keeps verdicts beyond --check's: severities, learning,
// alerts or the order of times asked for.
inline bool judgesVerdicts(const MonitorOptions& options) {
  return options.severity || options.verdictAfter > 0 || options.alerts || options.refuseOlder;
}

// The shard of "--shard I/N": I from 0 to N-1, N from 1 to kMostShards.
struct ShardRead {
  std::uint64_t index = 0;
  std::uint64_t count = 0;  // 0 when refused
  std::string error;
};
ShardRead readShard(const char* text);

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
