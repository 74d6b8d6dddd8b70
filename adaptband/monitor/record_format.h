// The records adaptband writes on standard output for a store to take, one
// reading at a time (--format):
// - plain: "KEY LOWER UPPER[REST][ VERDICT]", the band for the next reading
//   (AnswerWriter's line, as without --format);
// - graphite: Graphite's plaintext protocol at the reading's time in
//   seconds, for the band the reading was checked against (the answer
//   before it for that key) and the verdict:
//     KEY.lower LOWER TIME / KEY.upper UPPER TIME / KEY.out 0|1 TIME
//   then, with --next-band, KEY.next_lower and KEY.next_upper (a field of
//   a line-protocol input: KEY is "MEASUREMENT[,TAGS].FIELD", escapes
//   dropped, an escaped blank written as _);
// - influx: one line of InfluxDB's line protocol at the reading's time in
//   nanoseconds: "SERIES value=READING,lower=L,upper=U,out=0i|1i[,
//   next_lower=L2,next_upper=U2] TIME", where SERIES is
//   "adaptband,key=KEY" for a keyed line, and "MEASUREMENT_band[,TAGS],
//   field=FIELD" for a field of a line-protocol input.
// A reading with no band yet (a key's first) has no lower, upper or out.
// A key gone quiet gets one stale record: "KEY - - stale", "KEY.stale 1
// TIME", or "SERIES stale=1i TIME".
#ifndef ADAPTBAND_MONITOR_RECORD_FORMAT_H_
#define ADAPTBAND_MONITOR_RECORD_FORMAT_H_

#include <optional>
#include <string>
#include <string_view>

#include "adaptband/monitor/answer_writer.h"
#include "adaptband/monitor/series.h"
#include "adaptband/options/monitor_options.h"
#include "stream/band.h"
#include "stream/number.h"

namespace adaptband {

using RecordFormat = OutputFormat;

// A series' name: a key, or a line-protocol series and one of its fields.
struct SeriesName {
  std::string_view key;          // the keyed line's key, when field is empty
  std::string_view measurement;  // a line-protocol series, escapes kept
  std::string_view tags;         //   (without its first comma)
  std::string_view field;        //   and the field's key
};

// The key of the table for a name: KEY, or "MEASUREMENT[,TAGS] FIELD".
std::string tableKey(const SeriesName& name);

struct Record {
  SeriesName name;
  std::string_view rest;                // passed through by plain
  stream::Number reading = 0;           // in the run's units
  std::optional<stream::Band> checked;  // the band it was checked against
  Verdict verdict = Verdict::none;
  stream::Band next;               // the band for the next reading
  stream::Number nanoseconds = 0;  // the reading's time
};

class RecordWriter {
 public:
  // decimals: stream::kWholeNumbers or 0 to 18; check: plain's verdict;
  // nextBand: graphite and influx write the band for the next reading too.
  RecordWriter(RecordFormat format, int decimals, bool check, bool nextBand)
      : format_(format), decimals_(decimals), nextBand_(nextBand), plain_(decimals, check) {}

  // The lines of a record, or of a stale key at a time, without writing them.
  const std::string& format(const Record& record);
  const std::string& stale(const SeriesName& name, stream::Number nanoseconds);

  // The most bytes format writes for a name of nameSize bytes and a rest of
  // restSize bytes.
  static std::size_t bound(std::size_t nameSize, std::size_t restSize);

 private:
  void number(stream::Number value);
  void graphiteLine(const SeriesName& name, std::string_view suffix, stream::Number value,
                    stream::Number seconds, bool whole = false);
  void influxSeries(const SeriesName& name);

  RecordFormat format_;
  int decimals_;
  bool nextBand_;
  AnswerWriter plain_;
  std::string text_;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_RECORD_FORMAT_H_
