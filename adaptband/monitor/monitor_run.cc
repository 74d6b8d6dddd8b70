#include "adaptband/monitor/monitor_run.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "adaptband/monitor/answer_writer.h"
#include "adaptband/monitor/input_watch.h"
#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/series.h"
#include "adaptband/monitor/state_file.h"
#include "stream/stream.h"
#include "stream/write_all.h"

namespace adaptband {
namespace {

void say(const std::string& text) {
  const std::string line = "adaptband: " + text + "\n";
  (void)stream::writeAll(STDERR_FILENO, line.data(), line.size());
}

// One word on standard error for the first skipped line of each kind.
class SkipWarnings {
 public:
  SkipWarnings(int decimals, bool notNumbersToo)
      : decimals_(decimals), notNumbers_(notNumbersToo) {}

  void number(stream::ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line) {
    if (kind == stream::ScaledRead::Kind::notNumber && !notNumbers_) return;
    bool& warned = readWarned_[static_cast<int>(kind)];
    if (warned) return;
    warned = true;
    say(stream::skippedLineText(kind, lineNumber, line, decimals_));
  }
  void fields(KeyedLine::Kind kind, std::uint64_t lineNumber) {
    bool& warned = fieldsWarned_[static_cast<int>(kind)];
    if (warned) return;
    warned = true;
    say(keyedLineFault(kind, lineNumber));
  }

 private:
  int decimals_;
  bool notNumbers_;
  bool readWarned_[stream::kScaledReadKinds] = {};
  bool fieldsWarned_[3] = {};
};

// The state of the run, where it is kept, and when it last changed.
struct Keeper {
  const MonitorOptions* options;
  Settings settings;
  Series* single = nullptr;
  KeyedBands* keys = nullptr;
  std::uint64_t changes = 0;  // numbers taken since the last save

  std::string save() {
    std::string fault = keys != nullptr ? saveKeyed(options->statePath, settings, *keys)
                                        : saveSingle(options->statePath, settings, *single);
    if (fault.empty()) changes = 0;
    return fault;
  }
};

void tick(void* context) {
  auto* keeper = static_cast<Keeper*>(context);
  if (keeper->changes == 0) return;
  const std::string fault = keeper->save();
  if (!fault.empty()) say(fault + " (the run goes on; the next save tries again)");
}

// The loop over the lines for one series.
void takeSingle(stream::LineReader& reader, const InputWatch* watch, Series& series,
                const MonitorOptions& options, Keeper& keeper) {
  SkipWarnings warnings(options.decimals, false);
  AnswerWriter writer(options.decimals, options.check);
  const bool plain = options.decimals == stream::kWholeNumbers && !options.check;
  std::uint64_t lineNumber = 0;
  while (const auto line = reader.nextLine()) {
    if (watch != nullptr && watch->stopped()) break;
    ++lineNumber;
    const stream::ScaledRead read = stream::readScaled(*line, options.decimals);
    if (read.kind != stream::ScaledRead::Kind::number) {
      warnings.number(read.kind, lineNumber, *line);
      continue;
    }
    const Step step = takeNumber(series, read.nbr);
    ++keeper.changes;
    if (plain) {
      stream::writeAnswer(step.band.lower, step.band.upper);
    } else {
      writer.write({}, step.band, {}, step.verdict);
    }
  }
}

// While a line is worked, the series of the line after it and the slot of
// the one after that are asked of memory, when those lines are already
// read: the look-ahead never waits for input, as an answer goes out as soon
// as its line is read.
void prefetchAhead(const stream::LineReader& reader, const KeyedBands& keys) {
  if (!keys.worthPrefetching()) return;
  if (const auto after = reader.bufferedLine(1)) keys.prefetchSlot(splitKeyedLine(*after).key);
  if (const auto next = reader.bufferedLine(0)) keys.prefetch(splitKeyedLine(*next).key);
}

// The loop over the lines of a keyed stream.
void takeKeyed(stream::LineReader& reader, const InputWatch* watch, KeyedBands& keys,
               const MonitorOptions& options, Keeper& keeper) {
  SkipWarnings warnings(options.decimals, true);
  AnswerWriter writer(options.decimals, options.check);
  std::uint64_t lineNumber = 0;
  bool forgetting = keys.forgotten() > 0;
  while (const auto line = reader.nextLine()) {
    if (watch != nullptr && watch->stopped()) break;
    ++lineNumber;
    prefetchAhead(reader, keys);
    const KeyedLine split = splitKeyedLine(*line);
    if (split.kind != KeyedLine::Kind::fields) {
      warnings.fields(split.kind, lineNumber);
      continue;
    }
    const stream::ScaledRead read = stream::readScaled(split.number, options.decimals);
    if (read.kind != stream::ScaledRead::Kind::number) {
      warnings.number(read.kind, lineNumber, *line);
      continue;
    }
    const Step step = takeNumber(keys.seriesOf(split.key), read.nbr);
    ++keeper.changes;
    writer.write(split.key, step.band, split.rest, step.verdict);
    if (!forgetting && keys.forgotten() > 0) {
      forgetting = true;
      say("line " + std::to_string(lineNumber) + ": more than " + std::to_string(options.maxKeys) +
          " keys; the least recently seen are forgotten from here on (--max-keys N keeps more)");
    }
  }
}

}  // namespace

int runMonitor(const Command& command, const AdaptiveBand& fresh) {
  const MonitorOptions& options = command.monitor;
  const bool keeping = !options.statePath.empty();
  Series initial;
  initial.predictor = fresh;
  std::unique_ptr<Series> single;
  std::unique_ptr<KeyedBands> keys;
  if (options.keyed) {
    keys = std::make_unique<KeyedBands>(initial, options.maxKeys);
  } else {
    single = std::make_unique<Series>(initial);
  }
  Keeper keeper{&options, command.settings, single.get(), keys.get(), 0};
  if (keeping) {
    const LoadResult loaded = keys ? loadKeyed(options.statePath, keeper.settings, *keys)
                                   : loadSingle(options.statePath, keeper.settings, *single);
    if (loaded.kind == LoadResult::Kind::refused) {
      say(loaded.fault);
      return 2;
    }
  }
  const std::uint64_t forgottenAtLoad = keys ? keys->forgotten() : 0;

  stream::startUp();
  InputWatch watch;
  std::optional<stream::LineReader> reader;
  if (keeping) {
    const int error = watch.install();
    if (error != 0) {
      say(std::string("cannot set the signal actions: ") + std::strerror(error));
      return 1;
    }
    if (options.saveEverySeconds > 0) watch.every(options.saveEverySeconds, tick, &keeper);
    reader.emplace(watch.source());
  } else {
    reader.emplace();
  }
  const InputWatch* watching = keeping ? &watch : nullptr;
  if (keys) {
    takeKeyed(*reader, watching, *keys, options, keeper);
  } else {
    takeSingle(*reader, watching, *single, options, keeper);
  }

  if (keys && keys->forgotten() > 0) {
    const std::string atLoad =
        forgottenAtLoad == 0 ? "" : ", " + std::to_string(forgottenAtLoad) + " of them at loading";
    say(std::to_string(keys->forgotten()) + " keys forgotten in all" + atLoad +
        ", each the least recently seen (--max-keys " + std::to_string(options.maxKeys) + ")");
  }
  if (keeping) {
    const std::string fault = keeper.save();
    if (!fault.empty()) say(fault);
    if (watch.stopped()) watch.endBySignal();
    if (!fault.empty()) return 1;
  }
  return stream::finishRun(*reader);
}

}  // namespace adaptband
