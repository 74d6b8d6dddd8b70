#include "scoring/table_series.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "scoring/csv_columns.h"
#include "scoring/time_value.h"
#include "stream/answer_line.h"

namespace scoring {

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// How many lines a note lists before it counts the rest.
constexpr std::size_t kListedLines = 5;

// The places of the columns a request reads, in the first line.
struct Places {
  std::vector<std::size_t> columns;
  std::size_t key = SIZE_MAX;   // SIZE_MAX: no key
  std::size_t time = SIZE_MAX;  // SIZE_MAX: no time
  bool header = false;
  std::string error;
};

// One option's column placed: its index, or the error, with the option
// named for --key and --time (option empty: --column, which says it as it
// always did).
bool place(const std::string& option, const std::string& column, const SplitLine& first,
           std::size_t& index, Places& places) {
  const ColumnPlace found = placeColumn(column, first);
  if (!found.error.empty()) {
    places.error = option.empty() ? found.error : option + " " + column + ": " + found.error;
    return false;
  }
  index = found.index;
  // A key or a time is seldom a number: by its position, it tells nothing
  // of a header.
  const bool byPosition =
      std::all_of(column.begin(), column.end(), [](char c) { return c >= '0' && c <= '9'; });
  places.header = places.header || (found.header && (option.empty() || !byPosition));
  return true;
}

Places placesOf(const TableRequest& request, const SplitLine& first) {
  Places places;
  for (const std::string& column : request.columns) {
    places.columns.push_back(SIZE_MAX);
    if (!place("", column, first, places.columns.back(), places)) return places;
  }
  if (!request.key.empty() && !place("--key", request.key, first, places.key, places)) {
    return places;
  }
  if (!request.time.empty() && !place("--time", request.time, first, places.time, places)) {
    return places;
  }
  return places;
}

// Why a row cannot be read: a broken quote, or too few fields for a column
// it needs; "" when it can.
std::string unfit(const SplitLine& split, const Places& places) {
  std::size_t needed = 0;
  for (std::size_t index : places.columns) needed = std::max(needed, index);
  if (places.key != SIZE_MAX) needed = std::max(needed, places.key);
  if (places.time != SIZE_MAX) needed = std::max(needed, places.time);
  if (!split.ok || needed >= split.fields.size()) return fieldProblem(split, needed);
  return "";
}

std::string timeProblem(const std::string& text) {
  return "--time: cannot read " + stream::quotedLine(text) +
         " as a time (an ISO 8601 date or date and time, such as 2024-01-31 or "
         "2024-01-31T12:00:00Z, or seconds since 1970-01-01)";
}

// The series of one key, one a column, and where the key's last time was.
struct Group {
  std::size_t first = 0;  // index of its first series
  double lastTime = 0;
  std::size_t lastTimeLine = 0;  // 0: no time yet
};

}  // namespace

std::string whichLines(const std::vector<std::size_t>& lines) {
  std::string text = lines.size() == 1 ? "line " : "lines ";
  const std::size_t listed = std::min(lines.size(), kListedLines);
  for (std::size_t i = 0; i < listed; ++i) {
    if (i > 0) text += i + 1 == listed && lines.size() == listed ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  if (lines.size() > listed) text += " and " + std::to_string(lines.size() - listed) + " more";
  return text;
}

TableSeries splitTable(std::string_view text, std::string_view name, const TableRequest& request) {
  TableSeries table;
  const std::string prefix(name);
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::string_view rest = text;
  const std::string_view firstLine = nextTableLine(rest);
  const char delimiter = request.delimiter != 0 ? request.delimiter : guessDelimiter(firstLine);
  const Places places = placesOf(request, splitFields(firstLine, delimiter));
  if (!places.error.empty()) {
    table.error = prefix + ": " + places.error;
    return table;
  }
  table.headerLines = places.header ? 1 : 0;
  std::unordered_map<std::string, Group> groups;
  rest = text;
  for (std::size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
    const std::string_view line = nextTableLine(rest);
    if (lineNumber <= table.headerLines || line.empty()) continue;
    const SplitLine split = splitFields(line, delimiter);
    const std::string problem = unfit(split, places);
    if (!problem.empty()) {
      if (!request.skipInvalid) {
        table.error = prefix + ":" + std::to_string(lineNumber) + ": " + problem;
        table.series.clear();
        return table;
      }
      table.unfitLines.push_back(lineNumber);
      continue;
    }
    const std::string key = places.key == SIZE_MAX ? "" : split.fields[places.key];
    if (places.key != SIZE_MAX && key.empty()) {
      table.keylessLines.push_back(lineNumber);
      continue;
    }
    auto [found, isNew] = groups.try_emplace(key);
    Group& group = found->second;
    if (isNew) {
      group.first = table.series.size();
      for (const std::string& column : request.columns) {
        table.series.push_back(SeriesCells{key, column, {}, {}, {}, {}, {}});
      }
    }
    double time = 0;
    if (places.time != SIZE_MAX) {
      const std::string& timeText = split.fields[places.time];
      const std::optional<double> parsed = parseTime(timeText);
      if (!parsed) {
        table.error = prefix + ":" + std::to_string(lineNumber) + ": " + timeProblem(timeText);
        table.series.clear();
        return table;
      }
      if (group.lastTimeLine != 0 && *parsed < group.lastTime) {
        table.error = prefix + ":" + std::to_string(lineNumber) +
                      ": --time: " + stream::quotedLine(timeText) + " is before the time of line " +
                      std::to_string(group.lastTimeLine) + (key.empty() ? "" : " of the same key") +
                      "; the rows of a stream must be in the order of their times";
        table.series.clear();
        return table;
      }
      time = *parsed;
      group.lastTime = time;
      group.lastTimeLine = lineNumber;
    }
    for (std::size_t c = 0; c < places.columns.size(); ++c) {
      SeriesCells& series = table.series[group.first + c];
      const std::string& field = split.fields[places.columns[c]];
      if (field.empty()) {
        series.missingLines.push_back(lineNumber);
        continue;
      }
      series.lines.push_back(lineNumber);
      series.fields.push_back(field);
      if (places.time != SIZE_MAX) {
        series.times.push_back(time);
        series.timeTexts.push_back(split.fields[places.time]);
      }
    }
  }
  return table;
}

}  // namespace scoring
