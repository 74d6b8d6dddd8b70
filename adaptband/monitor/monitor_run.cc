#include "adaptband/monitor/monitor_run.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "adaptband/monitor/answer_output.h"
#include "adaptband/monitor/answer_writer.h"
#include "adaptband/monitor/checkpoint.h"
#include "adaptband/monitor/input_watch.h"
#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/keyed_reading.h"
#include "adaptband/monitor/reading_input.h"
#include "adaptband/monitor/record_run.h"
#include "adaptband/monitor/series.h"
#include "adaptband/monitor/series_bytes.h"
#include "adaptband/monitor/shard.h"
#include "adaptband/monitor/state_file.h"
#include "adaptband/monitor/state_lock.h"
#include "adaptband/monitor/threaded_run.h"
#include "adaptband/monitor/verdict.h"
#include "stream/decimal_number.h"
#include "stream/scaled_number.h"
#include "stream/standard_error.h"
#include "stream/stream.h"

namespace adaptband {
namespace {

void say(const std::string& text) { stream::sayAs("adaptband", text); }

// A line on standard error after the answers held: in a stream of both,
// it comes after the answers to the lines before it.
void sayAfter(AnswerOutput& output, const std::string& text) {
  (void)output.flush();
  say(text);
}

// One word on standard error for the first skipped line of each kind.
class SkipWarnings {
 public:
  SkipWarnings(int decimals, bool notNumbersToo, AnswerOutput& output)
      : decimals_(decimals), notNumbers_(notNumbersToo), output_(&output) {}

  void number(stream::ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line) {
    if (kind == stream::ScaledRead::Kind::notNumber && !notNumbers_) return;
    bool& warned = readWarned_[static_cast<int>(kind)];
    if (warned) return;
    warned = true;
    sayAfter(*output_, stream::skippedLineText(kind, lineNumber, line, decimals_));
  }
  void fields(KeyedLine::Kind kind, std::uint64_t lineNumber) {
    bool& warned = fieldsWarned_[static_cast<int>(kind)];
    if (warned) return;
    warned = true;
    sayAfter(*output_, keyedLineFault(kind, lineNumber));
  }
  void checkpoint(CheckpointField::Kind kind, int field, std::uint64_t lineNumber) {
    bool& warned = checkpointWarned_[static_cast<int>(kind)];
    if (warned) return;
    warned = true;
    sayAfter(*output_, checkpointFieldFault(kind, field, lineNumber));
  }

 private:
  int decimals_;
  bool notNumbers_;
  AnswerOutput* output_;
  bool readWarned_[stream::kScaledReadKinds] = {};
  bool fieldsWarned_[3] = {};
  bool checkpointWarned_[3] = {};
};

// The verdicts beyond --check's: the severity of an out, a key's learning,
// its alert, and the order of its times.
class Judge {
 public:
  explicit Judge(const MonitorOptions& options)
      : options_(&options), rule_{options.alertAfter, options.clearAfter} {}

  // Whether the reading of a line with this rest is refused, its time
  // before the key's latest (and counts it).
  bool refused(KeyVerdict& key, std::string_view rest, ReadingCounts& counts) const {
    if (!options_->refuseOlder) return false;
    const std::optional<stream::Number> time = timeOfRest(rest);
    if (!time || !olderThanLast(key, *time)) return false;
    ++counts.older;
    return true;
  }

  // Takes y into the series and holds its answer, or with --alerts the
  // alert it opens or closes.
  void take(Series& series, KeyVerdict& key, std::string_view name, stream::Number y,
            std::string_view rest, AnswerWriter& writer, AnswerOutput& output) {
    const stream::Band before = series.answered;
    const Step step = takeNumber(series, y);
    const Verdict verdict = learntVerdict(key, step.verdict, options_->verdictAfter);
    if (options_->alerts) {
      const Transition transition = alertStep(key.alert, verdict, rule_);
      if (transition == Transition::none) return;
      formatAlert(line_, name, transition, severityHundredths(before, y), rest);
      output.hold(line_);
      return;
    }
    after_.clear();
    if (options_->severity && verdict == Verdict::out) {
      after_ += ' ';
      appendSeverity(after_, severityHundredths(before, y));
    }
    output.hold(writer.format(name, step.band, rest, verdict, after_));
  }

 private:
  const MonitorOptions* options_;
  AlertRule rule_;
  std::string line_;
  std::string after_;
};

// The state of the run, where it is kept, and when it last changed.
struct Keeper {
  const MonitorOptions* options;
  Settings settings;
  Series* single = nullptr;
  KeyedBands* keys = nullptr;
  std::uint64_t changes = 0;  // numbers taken since the last save
  bool failing = false;       // whether the last periodic save failed (and was told)
  Checkpoint checkpoint;      // kept with --checkpoint-field

  std::string save() {
    // The answers up to the checkpoint are written (and on the disk, for
    // a file) before the state that names it is put in place.
    const int unsynced = checkpoint.kept ? syncAnswers() : 0;
    if (unsynced != 0) {
      return std::string("cannot sync the answers on standard output before saving the state: ") +
             std::strerror(unsynced);
    }
    std::string fault = keys != nullptr ? saveKeyed(options->statePath, settings, *keys, checkpoint)
                                        : saveSingle(options->statePath, settings, *single);
    if (fault.empty()) changes = 0;
    return fault;
  }
  // A periodic save: its failure told once, until a save works again.
  void saveNow() {
    const std::string fault = save();
    if (!fault.empty() && !failing) {
      say(fault + " (the run goes on; the next saves try again, told once they work)");
    } else if (fault.empty() && failing) {
      say("the state is saved to " + options->statePath + " again");
    }
    failing = !fault.empty();
  }
};

void tick(void* context) {
  auto* keeper = static_cast<Keeper*>(context);
  if (keeper->changes == 0) return;
  keeper->saveNow();
}

// The longest answer to a line of lineSize bytes: its key and the rest
// (parts of the line), two bounds, the blanks, the verdict, the line feed.
constexpr std::size_t answerBound(std::size_t lineSize) {
  return lineSize + 2 * stream::kDecimalCapacity + 8;
}

// Whether the line just read is the part of a line read before a signal,
// its line feed not yet come: it is not taken.
bool cutShort(const stream::LineReader& reader, const InputWatch* watch) {
  return watch != nullptr && watch->cutShort() &&
         reader.readEnd().kind != stream::ReadEnd::Kind::reading;
}

// The loop over the lines for one series.
void takeSingle(stream::LineReader& reader, const InputWatch* watch, Series& series,
                const MonitorOptions& options, Keeper& keeper, AnswerOutput& output,
                ReadingCounts& counts) {
  SkipWarnings warnings(options.decimals, false, output);
  AnswerWriter writer(options.decimals, options.check);
  const bool plain = options.decimals == stream::kWholeNumbers && !options.check;
  const bool judging = judgesVerdicts(options);
  Judge judge(options);
  KeyVerdict verdicts;  // of the one series: not saved, as a key's
  std::uint64_t lineNumber = 0;
  while (const auto line = reader.nextLine()) {
    if (cutShort(reader, watch)) break;
    ++lineNumber;
    const Reading reading = readReading(*line, options.decimals, counts);
    const stream::ScaledRead& read = reading.read;
    if (reading.missing) continue;
    if (read.kind != stream::ScaledRead::Kind::number) {
      warnings.number(read.kind, lineNumber, *line);
      continue;
    }
    if (!output.roomFor(answerBound(0))) break;
    if (judging) {
      judge.take(series, verdicts, {}, read.nbr, {}, writer, output);
      ++keeper.changes;
      continue;
    }
    const Step step = takeNumber(series, read.nbr);
    ++keeper.changes;
    if (plain) {
      char text[stream::kAnswerCapacity];
      output.hold({text, stream::formatAnswer(step.band.lower, step.band.upper, text)});
    } else {
      output.hold(writer.format({}, step.band, {}, step.verdict));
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
               const MonitorOptions& options, Keeper& keeper, AnswerOutput& output,
               ReadingCounts& counts) {
  SkipWarnings warnings(options.decimals, true, output);
  AnswerWriter writer(options.decimals, options.check);
  const bool judging = judgesVerdicts(options);
  Judge judge(options);
  std::uint64_t lineNumber = 0;
  bool forgetting = keys.forgotten() > 0;
  while (const auto line = reader.nextLine()) {
    if (cutShort(reader, watch)) break;
    ++lineNumber;
    prefetchAhead(reader, keys);
    const std::optional<KeyedReading> taken =
        readKeyedLine(*line, lineNumber, options, counts, warnings);
    if (!taken) continue;
    const KeyedLine& split = taken->split;
    const CheckpointField& mark = taken->mark;
    if (!output.roomFor(answerBound(line->size()))) break;
    Series& series = keys.seriesOf(split.key);
    if (judging) {
      KeyVerdict& key = keys.verdictOfNewest();
      if (judge.refused(key, split.rest, counts)) continue;
      judge.take(series, key, split.key, taken->nbr, split.rest, writer, output);
    } else {
      const Step step = takeNumber(series, taken->nbr);
      output.hold(writer.format(split.key, step.band, split.rest, step.verdict));
    }
    ++keeper.changes;
    if (options.checkpointField > 0) keeper.checkpoint.field.assign(mark.text);
    if (!forgetting && keys.forgotten() > 0) {
      forgetting = true;
      sayAfter(output, "line " + std::to_string(lineNumber) + ": more than " +
                           std::to_string(options.maxKeys) +
                           " keys; the least recently seen are forgotten from here on (--max-keys "
                           "N keeps more)");
    }
  }
}

}  // namespace

int runMonitor(const Command& command, const AdaptiveBand& fresh) {
  const MonitorOptions& options = command.monitor;
  if (options.printCheckpoint) return printCheckpoint(options.statePath);
  if (options.keyed && options.threads > 1) return runThreaded(command, fresh);
  const bool keeping = !options.statePath.empty();
  Series initial;
  initial.predictor = fresh;
  clearPadding(initial);  // every series made from it, the same bytes in every run
  std::unique_ptr<Series> single;
  std::unique_ptr<KeyedBands> keys;
  if (options.keyed || options.input == InputFormat::influx) {
    keys = std::make_unique<KeyedBands>(initial, options.maxKeys);
  } else {
    single = std::make_unique<Series>(initial);
  }
  Keeper keeper{&options, command.settings, single.get(), keys.get(), 0, false, {}};
  keeper.checkpoint.kept = options.checkpointField > 0;
  StateLock lock;  // held to the end of the run
  if (keeping) {
    const std::string held = lock.take(options.statePath);
    if (!held.empty()) {
      say(held);
      return 2;
    }
    const LoadResult loaded = keys
                                  ? loadKeyed(options.statePath, keeper.settings, *keys,
                                              keeper.checkpoint.kept ? &keeper.checkpoint : nullptr)
                                  : loadSingle(options.statePath, keeper.settings, *single);
    if (loaded.kind == LoadResult::Kind::refused) {
      say(loaded.fault);
      return 2;
    }
  }
  const std::uint64_t forgottenAtLoad = keys ? keys->forgotten() : 0;
  std::optional<RecordRun> records;
  if (writesRecords(options)) {
    const std::string fault = records.emplace(options).start();
    if (!fault.empty()) {
      say(fault);
      return 2;
    }
  }

  stream::startUp();
  InputWatch watch;
  if (keeping) {
    const int error = watch.install();
    if (error != 0) {
      say(std::string("cannot set the signal actions: ") + std::strerror(error));
      return 1;
    }
    if (options.saveEverySeconds > 0) watch.every(options.saveEverySeconds, tick, &keeper);
  }
  AnswerOutput output(keeping ? watch.sink() : standardOutput(),
                      settingsForStandardStreams(keeping));
  stream::LineReader reader(
      output.flushingSource(keeping ? watch.source() : stream::standardInput()));
  const InputWatch* watching = keeping ? &watch : nullptr;
  ReadingCounts counts;
  if (records) {
    records->take(reader, watching, *keys, keeper.changes, output, counts);
  } else if (keys) {
    takeKeyed(reader, watching, *keys, options, keeper, output, counts);
  } else {
    takeSingle(reader, watching, *single, options, keeper, output, counts);
  }
  (void)output.flush();
  const std::string counted = readingCountsText(counts, options.decimals);
  if (!counted.empty()) say(counted);
  if (records) {
    const std::string fault = records->finish();
    if (!fault.empty()) say(fault);
  }

  if (keys && keys->forgotten() > 0) {
    const std::string atLoad =
        forgottenAtLoad == 0 ? "" : ", " + std::to_string(forgottenAtLoad) + " of them at loading";
    say(std::to_string(keys->forgotten()) + " keys forgotten in all" + atLoad +
        ", each the least recently seen (--max-keys " + std::to_string(options.maxKeys) + ")");
  }
  if (keeping) {
    const std::string fault = keeper.save();
    if (!fault.empty()) {
      say(fault);
    } else if (keeper.failing) {
      say("the state is saved to " + options.statePath + " again");
    }
    if (watch.stopped()) watch.endBySignal();
    if (!fault.empty()) return 1;
  }
  return stream::finishRun(reader);
}

}  // namespace adaptband
