/*
 * Writes a record, or the notice of a stale key, as text in the writer's format. format hands
 * plain records to AnswerWriter; for Graphite it puts together up to five lines with graphiteLine,
 * and for InfluxDB one line that influxSeries begins. Graphite and InfluxDB text and stale notices
 * are built in text_, which the next call clears, so a returned reference must be used before
 * then. bound gives callers the room to ask for before they format.
 */
#include "adaptband/monitor/record_format.h"

#include "stream/decimal_number.h"

namespace adaptband {
namespace {

constexpr stream::Number kNanosecondsASecond = 1000000000;

// Seconds of a time in nanoseconds, rounded down.
stream::Number secondsOf(stream::Number nanoseconds) {
  // Division drops the fraction towards zero, so a negative remainder needs one second less:
  // -1500000000 gives -1 with remainder -500000000, hence -2.
  const stream::Number seconds = nanoseconds / kNanosecondsASecond;
  return nanoseconds % kNanosecondsASecond < 0 ? seconds - 1 : seconds;
}

// A key as a tag value of the line protocol: commas, equals signs and
// blanks escaped with a backslash.
void appendTagValue(std::string& out, std::string_view value) {
  for (const char c : value) {
    if (c == ',' || c == '=' || c == ' ' || c == '\\') out += '\\';
    out += c;
  }
}

}  // namespace

std::string tableKey(const SeriesName& name) {
  // An empty field marks a keyed line, here and in the writers below.
  if (name.field.empty()) return std::string(name.key);
  std::string key(name.measurement);
  if (!name.tags.empty()) {
    key += ',';
    key.append(name.tags.data(), name.tags.size());
  }
  // Names keep their escapes, so this bare blank is what parts the series from the field;
  // graphiteLine relies on it.
  key += ' ';
  key.append(name.field.data(), name.field.size());
  return key;
}

void RecordWriter::number(stream::Number value) {
  char digits[stream::kDecimalCapacity];
  // Negative decimals are written as none, so that the cast cannot wrap to a huge count.
  const unsigned decimals = decimals_ < 0 ? 0 : static_cast<unsigned>(decimals_);
  const char* end = stream::formatDecimal(value, decimals, digits);
  text_.append(digits, static_cast<std::size_t>(end - digits));
}

void RecordWriter::graphiteLine(const SeriesName& name, std::string_view suffix,
                                stream::Number value, stream::Number seconds, bool whole) {
  if (name.field.empty()) {
    text_.append(name.key.data(), name.key.size());
  } else {
    // A line-protocol series as a Graphite path: the series and the field
    // joined by a point, escapes dropped, a blank in a name written as _.
    const std::string key = tableKey(name);
    for (std::size_t i = 0; i < key.size(); ++i) {
      const bool escaped = key[i] == '\\' && i + 1 < key.size();
      if (escaped) ++i;
      const char c = key[i];
      text_ += c == ' ' || c == '\t' ? (escaped ? '_' : '.') : c;
    }
  }
  text_.append(suffix.data(), suffix.size());
  text_ += ' ';
  // Flags skip the decimals: with 2 of them a verdict of 1 would be written 0.01.
  if (whole) {
    text_ += std::to_string(value);
  } else {
    number(value);
  }
  text_ += ' ';
  text_ += std::to_string(seconds);
  text_ += '\n';
}

void RecordWriter::influxSeries(const SeriesName& name) {
  if (name.field.empty()) {
    text_ += "adaptband,key=";
    // A keyed line's key is raw and must be escaped here; measurement and tags below still carry
    // their input's escapes and are copied as they are.
    appendTagValue(text_, name.key);
  } else {
    text_.append(name.measurement.data(), name.measurement.size());
    text_ += "_band";
    if (!name.tags.empty()) {
      text_ += ',';
      text_.append(name.tags.data(), name.tags.size());
    }
    text_ += ",field=";
    text_.append(name.field.data(), name.field.size());  // its escapes are a tag's
  }
  // This blank ends the series, so callers start straight with the first field.
  text_ += ' ';
}

const std::string& RecordWriter::format(const Record& record) {
  if (format_ == RecordFormat::plain) {
    const std::string key = tableKey(record.name);
    return plain_.format(key, record.next, record.rest, record.verdict);
  }
  text_.clear();
  // A key's first reading without nextBand writes no line at all, so the text can be empty.
  if (format_ == RecordFormat::graphite) {
    const stream::Number seconds = secondsOf(record.nanoseconds);
    if (record.checked) {
      graphiteLine(record.name, ".lower", record.checked->lower, seconds);
      graphiteLine(record.name, ".upper", record.checked->upper, seconds);
      graphiteLine(record.name, ".out", record.verdict == Verdict::out ? 1 : 0, seconds, true);
    }
    if (nextBand_) {
      graphiteLine(record.name, ".next_lower", record.next.lower, seconds);
      graphiteLine(record.name, ".next_upper", record.next.upper, seconds);
    }
    return text_;
  }
  influxSeries(record.name);
  // value is there in every record, which lets each later field begin with a comma.
  text_ += "value=";
  number(record.reading);
  if (record.checked) {
    text_ += ",lower=";
    number(record.checked->lower);
    text_ += ",upper=";
    number(record.checked->upper);
    // The i makes it an integer in the line protocol.
    text_ += record.verdict == Verdict::out ? ",out=1i" : ",out=0i";
  }
  if (nextBand_) {
    text_ += ",next_lower=";
    number(record.next.lower);
    text_ += ",next_upper=";
    number(record.next.upper);
  }
  text_ += ' ';
  text_ += std::to_string(record.nanoseconds);
  text_ += '\n';
  return text_;
}

// No band or reading is needed, just the name and the time at which the key was found quiet.
const std::string& RecordWriter::stale(const SeriesName& name, stream::Number nanoseconds) {
  text_.clear();
  switch (format_) {
    case RecordFormat::plain:
      text_ = tableKey(name) + " - - stale\n";
      break;
    case RecordFormat::graphite:
      graphiteLine(name, ".stale", 1, secondsOf(nanoseconds), true);
      break;
    case RecordFormat::influx:
      influxSeries(name);
      text_ += "stale=1i " + std::to_string(nanoseconds) + "\n";
      break;
  }
  return text_;
}

std::size_t RecordWriter::bound(std::size_t nameSize, std::size_t restSize) {
  // Five Graphite lines of the name (doubled by escapes), a suffix, a
  // number and a time each; or one line of six numbers.
  constexpr std::size_t kLineExtra = 16 + 2 * stream::kDecimalCapacity + 24;
  // For a 9-byte name and no rest this is 5 * (18 + 40 + 2C) + 6C + 64 = 354 + 16C bytes, C being
  // kDecimalCapacity. Raise it when a format gains lines or fields, as callers ask for room by it
  // before formatting.
  return 5 * (2 * nameSize + kLineExtra) + restSize + 6 * stream::kDecimalCapacity + 64;
}

}  // namespace adaptband
