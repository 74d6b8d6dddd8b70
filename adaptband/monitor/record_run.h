// The loop of a keyed run that writes records for a store (--input influx,
// --format, --next-band, --prometheus, --stale-after): each reading taken
// with its time (a keyed line's field after the number, in seconds; a
// line-protocol line's timestamp, in nanoseconds; the wall clock for a line
// without one, told once), its record written (see record_format.h), the
// keys gone quiet told once each before the reading that finds them so,
// and the exposition of the keys replaced at most every
// --prometheus-every seconds while lines are taken, and at the end.
#ifndef ADAPTBAND_MONITOR_RECORD_RUN_H_
#define ADAPTBAND_MONITOR_RECORD_RUN_H_

#include <cstdint>
#include <optional>
#include <string>

#include "adaptband/monitor/answer_output.h"
#include "adaptband/monitor/influx_line.h"
#include "adaptband/monitor/input_watch.h"
#include "adaptband/monitor/key_watch.h"
#include "adaptband/monitor/keyed_bands.h"
#include "adaptband/monitor/reading_input.h"
#include "adaptband/monitor/record_format.h"
#include "adaptband/options/monitor_options.h"
#include "stream/line_reader.h"

namespace adaptband {

class RecordRun {
 public:
  explicit RecordRun(const MonitorOptions& options);

  // Before anything is read: writes the first exposition (no keys yet), so
  // that a file that cannot be written is told at once. "" or the fault.
  std::string start();

  // Takes the lines to the end of input (or a signal, or an output ended);
  // changes counts the readings taken.
  void take(stream::LineReader& reader, const InputWatch* watch, KeyedBands& keys,
            std::uint64_t& changes, AnswerOutput& output, ReadingCounts& counts);

  // At the end: the last exposition written. "" or the fault.
  std::string finish();

 private:
  struct Taken;
  void takeKeyedLine(std::string_view line, Taken& taken);
  void takeInfluxLine(std::string_view line, Taken& taken);
  bool takeReading(const SeriesName& name, std::string_view rest, std::string_view number,
                   std::string_view line, stream::Number nanoseconds, Taken& taken);
  bool tellQuiet(stream::Number nanoseconds, AnswerOutput& output);
  stream::Number wallClock(Taken& taken);
  void exposeNow(AnswerOutput& output);
  void warnOnce(int kind, const std::string& text, AnswerOutput& output);

  const MonitorOptions& options_;
  RecordWriter writer_;
  std::optional<KeyWatch> watched_;
  stream::Number staleNanoseconds_ = 0;
  stream::Number now_ = INT64_MIN;  // the latest time of a reading
  double lastExposed_ = 0;          // monotonic seconds
  bool exposeFailing_ = false;
  bool warned_[8] = {};
  InfluxLine influx_;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_RECORD_RUN_H_
