// A keyed line read as the keyed loops take it, one thread's or many:
// split into its fields, kept only when its key is of this run's shard,
// its number read (rounded to the decimals; a missing reading skipped
// without a word, counted), and with --checkpoint-field the field it
// records. A line not taken is told to the loop's warnings, which say the
// first of each kind.
#ifndef ADAPTBAND_MONITOR_KEYED_READING_H_
#define ADAPTBAND_MONITOR_KEYED_READING_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "adaptband/monitor/checkpoint.h"
#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/reading_input.h"
#include "adaptband/monitor/shard.h"
#include "adaptband/options/monitor_options.h"
#include "stream/number.h"

namespace adaptband {

struct KeyedReading {
  KeyedLine split;
  stream::Number nbr = 0;
  CheckpointField mark;  // with --checkpoint-field
};

template <typename Warnings>
std::optional<KeyedReading> readKeyedLine(std::string_view line, std::uint64_t lineNumber,
                                          const MonitorOptions& options, ReadingCounts& counts,
                                          Warnings& warnings) {
  KeyedReading taken;
  taken.split = splitKeyedLine(line);
  const KeyedLine& split = taken.split;
  if (split.kind != KeyedLine::Kind::fields) {
    warnings.fields(split.kind, lineNumber);
    return std::nullopt;
  }
  // Another shard's line: dropped without a word.
  if (!inShard(split.key, options.shardIndex, options.shardCount)) return std::nullopt;
  const Reading reading = readReading(split.number, options.decimals, counts);
  if (reading.missing) return std::nullopt;
  if (reading.read.kind != stream::ScaledRead::Kind::number) {
    warnings.number(reading.read.kind, lineNumber, line);
    return std::nullopt;
  }
  taken.nbr = reading.read.nbr;
  if (options.checkpointField > 0) {
    taken.mark = checkpointField(split.rest, options.checkpointField);
    if (taken.mark.kind != CheckpointField::Kind::field) {
      warnings.checkpoint(taken.mark.kind, options.checkpointField, lineNumber);
      return std::nullopt;
    }
  }
  return taken;
}

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_KEYED_READING_H_
