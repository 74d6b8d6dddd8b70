/*
 * Reads the monitoring options in two stages. First readMonitorOption stores one option at a time
 * and judges its value alone; once the last option is in, checkMonitorOptions refuses combinations
 * that do not go together. Both return an empty string for success and the fault's text otherwise.
 * Some options also set a flag ending in Given, which lets the second stage tell a typed value
 * from a default. The help text for these options is kept here as well.
 */
#include "adaptband/options/monitor_options.h"

#include <string_view>

#include "cli/option_value.h"

namespace adaptband {
namespace {

// Names must match whole and in lower case, so "Graphite" is refused. On a fault the format keeps
// its former value.
std::string readFormat(const char* value, MonitorOptions& options) {
  const std::string_view name(value);
  if (name == "plain") {
    options.format = OutputFormat::plain;
  } else if (name == "graphite") {
    options.format = OutputFormat::graphite;
  } else if (name == "influx") {
    options.format = OutputFormat::influx;
  } else {
    return "the format must be plain, graphite or influx, not '" + std::string(name) + "'";
  }
  return "";
}

}  // namespace

// The value must not be null for the codes that read it; the plain switches never touch it. A
// refused value leaves options as they were. A repeated option overwrites the earlier value, but a
// switch once on cannot be turned off again.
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
      // The flag records that the option was typed, even when the number equals the default, so
      // that --max-keys without keys can be refused.
      options.maxKeysGiven = true;
      return "";
    }
    case kStateOption:
      // An empty path means "no state file" to checkMonitorOptions, so --state= has to be refused
      // here or it would pass as an option never given.
      if (*value == '\0') return "the state file needs a name";
      options.statePath = value;
      return "";
    case kSaveEveryOption: {
      const cli::ValueRead<double> seconds = cli::readSavePeriod(value);
      if (!seconds.value) return seconds.error;
      // No flag is needed: the later check takes a period above 0 as the sign that this option was
      // given.
      options.saveEverySeconds = *seconds.value;
      return "";
    }
    // Fields count from 1, and a keyed line starts with the key and the number, so 3 is the first
    // field that can hold a checkpoint. That leaves 0 free to mean that none was asked for.
    case kCheckpointFieldOption: {
      const cli::ValueRead<std::uint64_t> field =
          cli::readCount("the checkpoint field", value, 3, kLastCheckpointField);
      if (!field.value) return field.error;
      options.checkpointField = static_cast<int>(*field.value);
      return "";
    }
    case kShardOption: {
      const ShardRead shard = readShard(value);
      // A valid count is at least 1, so 0 marks a fault.
      if (shard.count == 0) return shard.error;
      options.shardIndex = shard.index;
      options.shardCount = shard.count;
      // Shard 0 of 1 is a valid choice, so the numbers alone could not show that the option was
      // given.
      options.shardGiven = true;
      return "";
    }
    case kPrintCheckpointOption:
      options.printCheckpoint = true;
      return "";
    case kFormatOption:
      return readFormat(value, options);
    case kInputOption:
      if (std::string_view(value) == "plain") {
        options.input = InputFormat::plain;
      } else if (std::string_view(value) == "influx") {
        options.input = InputFormat::influx;
      } else {
        return std::string("the input must be plain or influx, not '") + value + "'";
      }
      return "";
    case kNextBandOption:
      options.nextBand = true;
      return "";
    case kPrometheusOption:
      // Refused for the same reason as an empty state file: checkMonitorOptions reads an empty
      // path as no Prometheus file.
      if (*value == '\0') return "the Prometheus file needs a name";
      options.prometheusPath = value;
      return "";
    case kPrometheusEveryOption: {
      const cli::ValueRead<double> seconds =
          cli::readPeriod("the seconds between writes of the Prometheus file", value);
      if (!seconds.value) return seconds.error;
      options.prometheusEverySeconds = *seconds.value;
      // The period has a default, so only this flag shows that --prometheus-every was typed
      // without --prometheus.
      options.prometheusEveryGiven = true;
      return "";
    }
    case kStaleAfterOption: {
      const cli::ValueRead<double> seconds =
          cli::readPeriod("the seconds before a key is stale", value);
      if (!seconds.value) return seconds.error;
      options.staleAfterSeconds = *seconds.value;
      return "";
    }
    // Whether there are enough keys for the threads is checked later, as --max-keys may still
    // follow on the line.
    case kThreadsOption: {
      const cli::ValueRead<std::uint64_t> threads =
          cli::readCount("the count of threads", value, 1, kMostThreads);
      if (!threads.value) return threads.error;
      options.threads = static_cast<unsigned>(*threads.value);
      return "";
    }
    case kSeverityOption:
      options.severity = true;
      return "";
    // Zero is allowed and equals the default: no reading is held back, and the later check asks
    // for neither --check nor --alerts.
    case kVerdictAfterOption: {
      const cli::ValueRead<std::uint64_t> readings =
          cli::readCount("the readings before a verdict", value, 0, kMostVerdictReadings);
      if (!readings.value) return readings.error;
      options.verdictAfter = *readings.value;
      return "";
    }
    case kAlertsOption:
      options.alerts = true;
      return "";
    // At least 1, since a run of zero outs would open an alert with nothing out of its band. The
    // flag catches --alert-after 1 without --alerts, which the value alone would hide because 1 is
    // the default.
    case kAlertAfterOption: {
      const cli::ValueRead<std::uint64_t> outs =
          cli::readCount("the outs in a row that open an alert", value, 1, kMostVerdictReadings);
      if (!outs.value) return outs.error;
      options.alertAfter = *outs.value;
      options.alertAfterGiven = true;
      return "";
    }
    case kClearAfterOption: {
      const cli::ValueRead<std::uint64_t> ins =
          cli::readCount("the ins in a row that close an alert", value, 1, kMostVerdictReadings);
      if (!ins.value) return ins.error;
      options.clearAfter = *ins.value;
      options.clearAfterGiven = true;
      return "";
    }
    case kRefuseOlderOption:
      options.refuseOlder = true;
      return "";
    // A code that the command line passes on but that has no case above ends here and is refused,
    // so a new option needs its case in this switch too.
    default:
      return "unknown option";
  }
}

// Splits at the first slash and reads N before I, because N sets the limit for I: in 3/4 the count
// is 4 and the index may be 0 to 3, so 4/4 is refused. The count is filled in only when both parts
// were read, as the caller tells a fault by a count of 0.
ShardRead readShard(const char* text) {
  ShardRead read;
  const std::string whole = text;
  const std::size_t slash = whole.find('/');
  if (slash == std::string::npos) {
    read.error = "the shard must be I/N (shard I of N, from 0), not '" + whole + "'";
    return read;
  }
  const cli::ValueRead<std::uint64_t> count =
      cli::readCount("the count of shards", whole.substr(slash + 1), 1, kMostShards);
  if (!count.value) {
    read.error = count.error;
    return read;
  }
  // The subtraction cannot wrap around below zero, because the count was read with a least value
  // of 1.
  const cli::ValueRead<std::uint64_t> index =
      cli::readCount("the shard", whole.substr(0, slash), 0, *count.value - 1);
  if (!index.value) {
    read.error = index.error;
    return read;
  }
  read.index = *index.value;
  read.count = *count.value;
  return read;
}

namespace {

// The last group of checks, run once those in checkMonitorOptions have passed. The first fault
// found is returned, so the order decides which message a line with several faults gets:
// --severity without --check is told so before any clash with record options. The caller passes
// records, the names for the message, so that both functions list the same options.
std::string checkVerdictOptions(const MonitorOptions& options, const char* records) {
  if (options.severity && !options.check) return "option '--severity' needs '--check'";
  if (options.verdictAfter > 0 && !options.check && !options.alerts) {
    return "option '--verdict-after' needs '--check' or '--alerts'";
  }
  if (options.alerts && options.check) return "option '--alerts' does not go with '--check'";
  if (options.alertAfterGiven && !options.alerts) return "option '--alert-after' needs '--alerts'";
  if (options.clearAfterGiven && !options.alerts) return "option '--clear-after' needs '--alerts'";
  // Asks for the option itself; --input influx does not stand in for it here.
  if (options.refuseOlder && !options.keyed) return "option '--refuse-older' needs '--keyed'";
  // Only the message uses this list, while judgesVerdicts makes the decision. A change to one has
  // to be carried over to the other, and the same goes for records and writesRecords.
  const char* const verdicts = "--severity, --verdict-after, --alerts or --refuse-older";
  if (judgesVerdicts(options) && writesRecords(options)) {
    return std::string("options ") + verdicts + " do not go with " + records;
  }
  if (judgesVerdicts(options) && options.threads > 1) {
    return std::string("options ") + verdicts + " do not go with --threads";
  }
  return "";
}

}  // namespace

// Changes nothing and returns the first fault. It has to run after the last option is stored,
// since a check may depend on an option typed later.
std::string checkMonitorOptions(const MonitorOptions& options) {
  // Influx input has a series for each field, so it counts as keyed here. The checks that read
  // options.keyed instead, such as those for --shard and --threads, want --keyed itself.
  const bool keyed = options.keyed || options.input == InputFormat::influx;
  if (options.maxKeysGiven && !keyed) return "option '--max-keys' needs '--keyed'";
  if (options.format != OutputFormat::plain && !keyed) {
    return "option '--format' needs '--keyed' or '--input influx'";
  }
  // Plain output is already the band for the next reading, so the option has something to add only
  // in the other formats.
  if (options.nextBand && options.format == OutputFormat::plain) {
    return "option '--next-band' needs '--format graphite' or '--format influx'";
  }
  if (!options.prometheusPath.empty() && !keyed) {
    return "option '--prometheus' needs '--keyed' or '--input influx'";
  }
  if (options.prometheusEveryGiven && options.prometheusPath.empty()) {
    return "option '--prometheus-every' needs '--prometheus'";
  }
  if (options.staleAfterSeconds > 0 && !keyed) {
    return "option '--stale-after' needs '--keyed' or '--input influx'";
  }
  if (options.printCheckpoint && options.statePath.empty()) {
    return "option '--print-checkpoint' needs '--state'";
  }
  // The smallest field that can be read is 3, so a value above 0 means the option was given.
  if (options.checkpointField > 0 && !options.keyed) {
    return "option '--checkpoint-field' needs '--keyed'";
  }
  if (options.checkpointField > 0 && options.statePath.empty()) {
    return "option '--checkpoint-field' needs '--state'";
  }
  if (options.shardGiven && !options.keyed) return "option '--shard' needs '--keyed'";
  const char* const records = "--input, --format, --next-band, --prometheus or --stale-after";
  if (writesRecords(options) && options.checkpointField > 0) {
    return std::string("option '--checkpoint-field' does not go with ") + records;
  }
  if (writesRecords(options) && options.shardGiven) {
    return std::string("option '--shard' does not go with ") + records;
  }
  if (options.threads > 1 && !options.keyed) return "option '--threads' needs '--keyed'";
  if (writesRecords(options) && options.threads > 1) {
    return std::string("option '--threads' does not go with ") + records;
  }
  // Equal numbers pass: --threads 4 goes with --max-keys 4, but not with --max-keys 3. Without
  // --threads the count is 1, which even the smallest --max-keys allows.
  if (options.threads > options.maxKeys) {
    return "option '--threads' needs at least as many '--max-keys' as threads";
  }
  if (options.saveEverySeconds > 0 && options.statePath.empty()) {
    return "option '--save-every' needs '--state'";
  }
  return checkVerdictOptions(options, records);
}

// Placed by usage() between the entries for --season and --help, so it has to keep their columns
// and end with a newline. The defaults and limits in it are literals: a changed default in
// MonitorOptions has to be changed here by hand.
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
         "      --save-every SECONDS  save the state that often as well\n"
         "      --checkpoint-field N  record field N of the last line taken (the key is\n"
         "                     field 1), such as a log's offset, in the state\n"
         "      --print-checkpoint  print the checkpoint of the --state file and exit\n"
         "      --shard I/N    take only the keys of shard I of N (from 0), by the\n"
         "                     64-bit FNV-1a hash of the key; drop the other lines\n"
         "      --input plain|influx  read numbers (or KEY NUMBER [TIME]) or InfluxDB's\n"
         "                     line protocol, a series for each field\n"
         "      --format plain|graphite|influx  the records written: the band for the\n"
         "                     next reading (plain), or each reading's band and verdict\n"
         "                     as Graphite or InfluxDB lines\n"
         "      --next-band    graphite and influx records carry the next band too\n"
         "      --prometheus FILE  keep FILE a Prometheus exposition of every key\n"
         "      --prometheus-every SECONDS  replace it at most this often (default 15)\n"
         "      --stale-after SECONDS  one stale record for a key quiet that long\n"
         "      --threads N    split the keys over N threads by the same hash (default 1);\n"
         "                     the answers come out in the order of the lines\n"
         "      --severity     with --check, an out is followed by how far out it fell:\n"
         "                     its distance beyond the band over the band's width\n"
         "      --verdict-after N  the verdict is - for a key's first N readings\n"
         "      --alerts       write only each key's alert as it opens (KEY open\n"
         "                     SEVERITY[REST]) and closes (KEY close -[REST])\n"
         "      --alert-after K  K outs in a row open an alert (default 1)\n"
         "      --clear-after K  K ins in a row close it (default 1)\n"
         "      --refuse-older  with --keyed, the field after the number is a time:\n"
         "                     a reading older than its key's latest is refused\n";
}

}  // namespace adaptband
