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
    case kCheckpointFieldOption: {
      const cli::ValueRead<std::uint64_t> field =
          cli::readCount("the checkpoint field", value, 3, kLastCheckpointField);
      if (!field.value) return field.error;
      options.checkpointField = static_cast<int>(*field.value);
      return "";
    }
    case kShardOption: {
      const ShardRead shard = readShard(value);
      if (shard.count == 0) return shard.error;
      options.shardIndex = shard.index;
      options.shardCount = shard.count;
      options.shardGiven = true;
      return "";
    }
    case kPrintCheckpointOption:
      options.printCheckpoint = true;
      return "";
    case kThreadsOption: {
      const cli::ValueRead<std::uint64_t> threads =
          cli::readCount("the count of threads", value, 1, kMostThreads);
      if (!threads.value) return threads.error;
      options.threads = static_cast<unsigned>(*threads.value);
      return "";
    }
    default:
      return "unknown option";
  }
}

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

std::string checkMonitorOptions(const MonitorOptions& options) {
  if (options.printCheckpoint && options.statePath.empty()) {
    return "option '--print-checkpoint' needs '--state'";
  }
  if (options.maxKeysGiven && !options.keyed) return "option '--max-keys' needs '--keyed'";
  if (options.checkpointField > 0 && !options.keyed) {
    return "option '--checkpoint-field' needs '--keyed'";
  }
  if (options.checkpointField > 0 && options.statePath.empty()) {
    return "option '--checkpoint-field' needs '--state'";
  }
  if (options.shardGiven && !options.keyed) return "option '--shard' needs '--keyed'";
  if (options.threads > 1 && !options.keyed) return "option '--threads' needs '--keyed'";
  if (options.threads > options.maxKeys) {
    return "option '--threads' needs at least as many '--max-keys' as threads";
  }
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
         "      --save-every SECONDS  save the state that often as well\n"
         "      --checkpoint-field N  record field N of the last line taken (the key is\n"
         "                     field 1), such as a log's offset, in the state\n"
         "      --print-checkpoint  print the checkpoint of the --state file and exit\n"
         "      --shard I/N    take only the keys of shard I of N (from 0), by the\n"
         "                     64-bit FNV-1a hash of the key; drop the other lines\n"
         "      --threads N    split the keys over N threads by the same hash (default 1);\n"
         "                     the answers come out in the order of the lines\n";
}

}  // namespace adaptband
