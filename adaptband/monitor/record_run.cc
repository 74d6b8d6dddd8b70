/*
 * Drives a run that writes one record per reading. take pulls lines and splits each by the input
 * format; every number found goes to takeReading, which parses it, tells keys gone quiet, moves
 * the key's band and holds the formatted record in the output. Output without room travels back as
 * false, then as Taken::stop, and ends the loop. start is to be called before take, as it sets the
 * time from which exposeNow counts, and finish after it for the last exposition.
 */
#include "adaptband/monitor/record_run.h"

#include <time.h>

#include "adaptband/monitor/keyed_line.h"
#include "adaptband/monitor/prometheus_file.h"
#include "adaptband/monitor/series.h"
#include "exact/real_to_number.h"
#include "stream/standard_error.h"

namespace adaptband {
namespace {

constexpr double kNanosecondsASecond = 1e9;

// The kinds of line told once on standard error.
enum Warned {
  // The values index warned_, one flag for each kind.
  kWallClock,
  kNotReading,
  kOutOfRange,
  kNoNumber,
  kKeyTooLong,
  kNotInflux,
  kExposeFailed
};

void say(const std::string& text) { stream::sayAs("adaptband", text); }

// Used for intervals, which setting the wall clock must not stretch or shorten.
double monotonicSeconds() {
  struct timespec now {};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanosecondsASecond;
}

}  // namespace

// What one call of take passes down to its helpers. The pointers are borrowed from take's
// arguments, and lineNumber starts again at 0 with each call.
struct RecordRun::Taken {
  KeyedBands* keys;
  std::uint64_t* changes;
  AnswerOutput* output;
  ReadingCounts* counts;
  std::uint64_t lineNumber = 0;
  bool stop = false;  // the output ended
};

RecordRun::RecordRun(const MonitorOptions& options)
    : options_(options),
      writer_(options.format, options.decimals, options.check, options.nextBand) {
  // watched_ exists just when one of these two options is on; the functions that use it test the
  // same options, or watched_ itself, first.
  if (!options.prometheusPath.empty() || options.staleAfterSeconds > 0) {
    watched_.emplace(options.maxKeys);
  }
  // 1.5 seconds become 1500000000; a result of 0 turns the stale notices off in tellQuiet.
  staleNanoseconds_ = exact::roundToNumber(options.staleAfterSeconds * kNanosecondsASecond);
}

// Writing before the first reading brings a path that cannot be written to light at once, as the
// returned fault.
std::string RecordRun::start() {
  if (options_.prometheusPath.empty()) return "";
  lastExposed_ = monotonicSeconds();
  return replaceFile(options_.prometheusPath, prometheusText(*watched_, options_.decimals));
}

// Written whatever the interval, so that readings since the last timed write get into the file.
std::string RecordRun::finish() {
  if (options_.prometheusPath.empty()) return "";
  return replaceFile(options_.prometheusPath, prometheusText(*watched_, options_.decimals));
}

void RecordRun::warnOnce(int kind, const std::string& text, AnswerOutput& output) {
  if (warned_[kind]) return;
  warned_[kind] = true;
  (void)output.flush();
  say(text);
}

stream::Number RecordRun::wallClock(Taken& taken) {
  // Plain output without a watch never shows or compares the time, so the missing time is then not
  // worth a message.
  const bool timesUsed = options_.format != OutputFormat::plain ||
                         !options_.prometheusPath.empty() || options_.staleAfterSeconds > 0;
  if (timesUsed) {
    warnOnce(kWallClock,
             "line " + std::to_string(taken.lineNumber) +
                 ": no time after the reading; the wall clock stands for the time of lines "
                 "like it",
             *taken.output);
  }
  struct timespec now {};
  (void)::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<stream::Number>(now.tv_sec) * 1000000000 +
         static_cast<stream::Number>(now.tv_nsec);
}

// Called after each line taken, so the writes follow the input, at most one per interval.
void RecordRun::exposeNow(AnswerOutput& output) {
  if (options_.prometheusPath.empty()) return;
  const double now = monotonicSeconds();
  if (now - lastExposed_ < options_.prometheusEverySeconds) return;
  // Set before the write and whatever its outcome, so a failing path is tried again after the
  // interval and not at every line.
  lastExposed_ = now;
  const std::string fault =
      replaceFile(options_.prometheusPath, prometheusText(*watched_, options_.decimals));
  // Told on a change of state alone: works, fails, fails, works gives two messages, one for the
  // first failure and one for the recovery.
  if (!fault.empty() && !exposeFailing_) {
    (void)output.flush();
    say(fault + " (the run goes on; the next writes try again, told once they work)");
  } else if (fault.empty() && exposeFailing_) {
    (void)output.flush();
    say("the Prometheus file " + options_.prometheusPath + " is written again");
  }
  exposeFailing_ = !fault.empty();
}

bool RecordRun::tellQuiet(stream::Number nanoseconds, AnswerOutput& output) {
  // The clock is the latest reading's time and never runs back, so a late line cannot make a quiet
  // key look fresh.
  if (nanoseconds > now_) now_ = nanoseconds;
  if (staleNanoseconds_ <= 0) return true;
  // With 60 seconds to stale and a latest reading at 1700000060, the cutoff is 1700000000. The
  // saturating subtraction keeps a very early time from wrapping.
  const stream::Number cutoff = stream::saturatingSub(now_, staleNanoseconds_);
  bool room = true;
  watched_->quietSince(cutoff, [&](const WatchedKey& key) {
    // The walk cannot be stopped from inside, so once room is gone the remaining keys are passed
    // over.
    if (!room) return;
    const SeriesName name = key.name();
    if (!output.roomFor(RecordWriter::bound(key.key.size(), 0))) {
      room = false;
      return;
    }
    // The notice carries the time the silence was noticed, not that of the key's last reading.
    output.hold(writer_.stale(name, now_));
  });
  return room;
}

// Returns false just when the output has no room, which ends the run. A reading that is skipped
// returns true, so the next field or line goes on.
bool RecordRun::takeReading(const SeriesName& name, std::string_view rest, std::string_view number,
                            std::string_view line, stream::Number nanoseconds, Taken& taken) {
  const Reading reading = readReading(number, options_.decimals, *taken.counts);
  // No message here: readReading has counted it for the line at the end.
  if (reading.missing) return true;
  if (reading.read.kind != stream::ScaledRead::Kind::number) {
    const bool range = reading.read.kind == stream::ScaledRead::Kind::outOfRange;
    warnOnce(range ? kOutOfRange : kNotReading,
             stream::skippedLineText(reading.read.kind, taken.lineNumber, line, options_.decimals),
             *taken.output);
    return true;
  }
  const std::string key = tableKey(name);
  // Measured on the table key, so a line-protocol series counts with its tags and field.
  if (key.size() > kLongestKey) {
    warnOnce(kKeyTooLong, keyedLineFault(KeyedLine::Kind::keyTooLong, taken.lineNumber),
             *taken.output);
    return true;
  }
  // Done before this reading is entered below, so a key that returns after a long gap is still
  // judged by its older time.
  if (watched_ && !tellQuiet(nanoseconds, *taken.output)) return false;
  // Room is asked for before any state changes: a record that cannot be written must not move the
  // band or raise the change count.
  if (!taken.output->roomFor(RecordWriter::bound(key.size(), rest.size()))) return false;
  Series& series = taken.keys->seriesOf(key);
  Record record;
  record.name = name;
  record.rest = rest;
  record.reading = reading.read.nbr;
  // Copied before takeNumber gets the series, as the verdict is about the answer given before this
  // reading. A key's first reading leaves checked empty.
  if (series.answeredOnce) record.checked = series.answered;
  const Step step = takeNumber(series, reading.read.nbr);
  ++*taken.changes;
  record.verdict = step.verdict;
  record.next = step.band;
  record.nanoseconds = nanoseconds;
  if (watched_) {
    WatchedKey& watched = watched_->see(name, nanoseconds);
    watched.reading = record.reading;
    watched.checked = record.checked;
    watched.next = record.next;
    if (step.verdict == Verdict::out) ++watched.outs;
  }
  // The record holds views into the line, so it is formatted here, before the reader moves on.
  taken.output->hold(writer_.format(record));
  return true;
}

void RecordRun::takeKeyedLine(std::string_view line, Taken& taken) {
  const KeyedLine split = splitKeyedLine(line);
  if (split.kind != KeyedLine::Kind::fields) {
    warnOnce(split.kind == KeyedLine::Kind::noNumber ? kNoNumber : kKeyTooLong,
             keyedLineFault(split.kind, taken.lineNumber), *taken.output);
    return;
  }
  // The time is looked for in the rest, which plain output still passes through whole.
  const std::optional<stream::Number> time = timeOfRest(split.rest);
  SeriesName name;
  name.key = split.key;
  const stream::Number nanoseconds = time ? *time : wallClock(taken);
  taken.stop = !takeReading(name, split.rest, split.number, line, nanoseconds, taken);
}

void RecordRun::takeInfluxLine(std::string_view line, Taken& taken) {
  splitInfluxLine(line, influx_);
  if (influx_.kind == InfluxLine::Kind::blank) return;
  if (influx_.kind == InfluxLine::Kind::malformed) {
    warnOnce(kNotInflux,
             stream::skippedLine(taken.lineNumber, "not a line of InfluxDB's line protocol"),
             *taken.output);
    return;
  }
  // Settled once per line, so all fields of a line share one time even when the wall clock gives
  // it.
  const stream::Number nanoseconds = influx_.time ? *influx_.time : wallClock(taken);
  // Each numeric field is a series of its own with its own band: a line with two numbers gives two
  // records.
  for (const InfluxField& field : influx_.numbers) {
    SeriesName name;
    name.measurement = influx_.measurement;
    name.tags = influx_.tags;
    name.field = field.key;
    if (!takeReading(name, {}, field.value, line, nanoseconds, taken)) {
      // Records of the line's earlier fields are already held and stay so.
      taken.stop = true;
      return;
    }
  }
}

void RecordRun::take(stream::LineReader& reader, const InputWatch* watch, KeyedBands& keys,
                     std::uint64_t& changes, AnswerOutput& output, ReadingCounts& counts) {
  Taken taken{&keys, &changes, &output, &counts};
  // If keys were forgotten before this call, the notice below is not given again.
  bool forgetting = keys.forgotten() > 0;
  while (const auto line = reader.nextLine()) {
    // A line cut short by a signal is not taken.
    if (watch != nullptr && watch->cutShort() &&
        reader.readEnd().kind != stream::ReadEnd::Kind::reading) {
      break;
    }
    ++taken.lineNumber;
    if (options_.input == InputFormat::influx) {
      takeInfluxLine(*line, taken);
    } else {
      takeKeyedLine(*line, taken);
    }
    // Leaves before the notice and the timed exposition; finish still writes the last state.
    if (taken.stop) break;
    if (!forgetting && keys.forgotten() > 0) {
      forgetting = true;
      (void)output.flush();
      say("line " + std::to_string(taken.lineNumber) + ": more than " +
          std::to_string(options_.maxKeys) +
          " keys; the least recently seen are forgotten from here on (--max-keys N keeps more)");
    }
    exposeNow(output);
  }
}

}  // namespace adaptband
