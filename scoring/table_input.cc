/*
 * Turns the text cells that splitTable groups into series into streams of numbers, with notes on
 * the rows passed over. readTable hands each series to readSeries, which parses its fields under
 * the same rules as a plain stream, then builds the notes from the line numbers both steps
 * collected. One bad field fails the whole table and empties the streams, those already read
 * included.
 */
#include "scoring/table_input.h"

#include "scoring/read_hint.h"

namespace scoring {

namespace {

std::string rowsNote(const std::string& stream, const std::vector<std::size_t>& lines,
                     const std::string& what) {
  if (lines.empty()) return "";
  return stream + ": skipped " + std::to_string(lines.size()) +
         (lines.size() == 1 ? " row " : " rows ") + what + " (" + whichLines(lines) + ")";
}

// The numbers of one series, or the error of its first field that is not
// one.
struct SeriesRead {
  TableStream stream;
  std::vector<std::size_t> skippedLines;
  std::string error;
};

// Takes cells apart as it goes, moving the time texts out, so the caller must not use them
// afterwards.
SeriesRead readSeries(SeriesCells&& cells, std::string_view name, const ReadRules& rules) {
  SeriesRead read;
  read.stream.key = cells.key;
  read.stream.column = cells.column;
  // splitTable adds a time with each field or none at all, so index i means the same row in
  // fields, lines, times and timeTexts. A series without fields counts as untimed, but then the
  // loop does not run.
  const bool timed = !cells.times.empty();
  for (std::size_t i = 0; i < cells.fields.size(); ++i) {
    const stream::DecimalParse parsed = parseField(cells.fields[i], rules);
    if (parsed.kind == stream::DecimalParse::Kind::notNumber && rules.skipInvalid) {
      read.skippedLines.push_back(cells.lines[i]);
      // Leaves before the time is stored as well, which keeps nbrs and times the same length.
      continue;
    }
    if (parsed.kind != stream::DecimalParse::Kind::number) {
      read.error = std::string(name) + ":" + std::to_string(cells.lines[i]) + ": column " +
                   cells.column + ": " + numberProblem(parsed, cells.fields[i], rules) +
                   readHint(cells.fields[i], rules);
      return read;
    }
    read.stream.nbrs.push_back(parsed.nbr);
    if (timed) {
      read.stream.times.push_back(cells.times[i]);
      read.stream.timeTexts.push_back(std::move(cells.timeTexts[i]));
    }
  }
  return read;
}

}  // namespace

std::string streamName(std::string_view name, const TableRequest& request, const std::string& key,
                       const std::string& column) {
  std::string text(name);
  // Tests the request and not the key's value. With a key the column is named even when it is the
  // only one.
  if (!request.key.empty()) text += ":" + key;
  if (!request.key.empty() || request.columns.size() > 1) text += ":" + column;
  return text;
}

TableRead readTable(std::string_view text, std::string_view name, const TableRequest& request,
                    const ReadRules& rules) {
  TableRead read;
  if (rules.decimals > 0) read.scale = static_cast<unsigned>(rules.decimals);
  TableSeries table = splitTable(text, name, request);
  if (!table.error.empty()) {
    read.error = table.error;
    return read;
  }
  const std::string file(name);
  const std::string what = rules.decimals >= 0 ? "a number" : "an integer";
  std::size_t count = 0;
  for (SeriesCells& cells : table.series) {
    const std::string stream = streamName(name, request, cells.key, cells.column);
    // Taken out before cells is handed over to readSeries.
    const std::vector<std::size_t> missing = std::move(cells.missingLines);
    SeriesRead series = readSeries(std::move(cells), name, rules);
    if (!series.error.empty()) {
      read.error = series.error;
      read.streams.clear();
      return read;
    }
    if (std::string note = rowsNote(stream, missing, "with no value"); !note.empty()) {
      read.notes.push_back(note);
    }
    if (std::string note = rowsNote(stream, series.skippedLines, "whose value is not " + what);
        !note.empty()) {
      read.notes.push_back(note);
    }
    // Must come before the move below, which takes the numbers away.
    count += series.stream.nbrs.size();
    read.streams.push_back(std::move(series.stream));
  }
  // These rows belong to no stream, so the note carries the file's name alone.
  if (std::string note = rowsNote(file, table.keylessLines, "with no key"); !note.empty()) {
    read.notes.push_back(note);
  }
  if (std::string note = rowsNote(file, table.unfitLines, "that do not fit the table");
      !note.empty()) {
    read.notes.push_back(note);
  }
  // Counts over all streams: one without numbers is kept as long as another has some. The notes go
  // too, leaving the error as the only message.
  if (count == 0) {
    read.streams.clear();
    read.notes.clear();
    read.error = file + ": no numbers";
  }
  return read;
}

}  // namespace scoring
