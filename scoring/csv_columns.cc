/*
 * Cuts one column out of delimited text and returns it as a text of one field a line. pickColumn
 * drives the work: it settles the delimiter and the column from the first line, then starts again
 * at the top and takes each line through nextTableLine, splitFields and fieldProblem. Lines keep
 * their count on the way, so a line of the result can be traced back to the table by adding the
 * header lines. Failures are passed along as words in a string, with an empty string for none.
 */
#include "scoring/csv_columns.h"

#include <cstdint>

#include "stream/decimal_number.h"

namespace scoring {

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks around a field, but never the delimiter itself.
std::string_view trimmed(std::string_view text, char delimiter) {
  while (!text.empty() && isBlank(text.front()) && text.front() != delimiter) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back()) && text.back() != delimiter) text.remove_suffix(1);
  return text;
}

// Decides between position and name: a sign or a point makes the column a name, while a header
// field called "2024" cannot be reached by that name, as the digits are read as a position.
bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The position an all-digit column names, or kMostColumns + 1 for any
// beyond kMostColumns.
std::size_t positionOf(const std::string& column) {
  std::size_t position = 0;
  for (char c : column) {
    position = position * 10 + static_cast<std::size_t>(c - '0');
    // Tested after each digit, so the value never grows past 10 * kMostColumns + 9 and cannot
    // overflow however long the text is. Leading zeros are harmless: "007" gives 7.
    if (position > kMostColumns) return kMostColumns + 1;
  }
  return position;
}

std::string header(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// The index of the column, from the header when named; SIZE_MAX with the
// error set when there is none.
std::size_t columnIndex(const std::string& column, const SplitLine& first, bool& isHeader,
                        std::string& error) {
  const ColumnPlace place = placeColumn(column, first);
  isHeader = place.header;
  error = place.error;
  return place.index;
}

}  // namespace

ColumnPlace placeColumn(const std::string& column, const SplitLine& first) {
  ColumnPlace place;
  if (allDigits(column)) {
    // Must come before the subtraction below: it refuses position 0, which would wrap around to
    // SIZE_MAX.
    place.error = columnProblem(column);
    if (!place.error.empty()) return place;
    place.index = positionOf(column) - 1;
    // Column "2" makes "time,cpu" a header but "1,5" a line of data. A position beyond the first
    // line's fields makes no header and is no error yet; fieldProblem reports it line by line.
    place.header =
        place.index < first.fields.size() && stream::decimalsOf(first.fields[place.index]) < 0;
    return place;
  }
  place.header = true;
  for (std::size_t i = 0; i < first.fields.size(); ++i) {
    // The match is exact, case included, and the first of several equal names wins.
    if (first.fields[i] == column) {
      place.index = i;
      return place;
    }
  }
  place.error = "no column \"" + column + "\" in the header line: " + header(first.fields);
  return place;
}

std::string fieldProblem(const SplitLine& split, std::size_t index) {
  // Comes first because after a broken quote the number and bounds of the fields mean little.
  if (!split.ok) return "a quoted field is not closed, or text follows its closing quote";
  if (index >= split.fields.size()) {
    return "no column " + std::to_string(index + 1) + " (the line has " +
           std::to_string(split.fields.size()) +
           (split.fields.size() == 1 ? " field)" : " fields)");
  }
  if (split.fields[index].empty()) return "column " + std::to_string(index + 1) + " is empty";
  return "";
}

std::string_view nextTableLine(std::string_view& text) {
  const std::size_t feed = text.find('\n');
  std::string_view line = text.substr(0, feed);
  // Without a line feed this was the last line. npos + 1 would wrap to 0 and hand out the same
  // text again without end.
  text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string columnProblem(const std::string& column) {
  if (column.empty()) {
    return "--column must be a column's position from 1 or its name in the header line, not ''";
  }
  // A name can only be settled against a header line, so here it passes.
  if (!allDigits(column)) return "";
  const std::size_t position = positionOf(column);
  if (position == 0) return "--column " + column + ": columns count from 1";
  if (position > kMostColumns) {
    return "--column " + column + ": out of range: columns count from 1 to " +
           std::to_string(kMostColumns);
  }
  return "";
}

// Each round of the loop reads one field and leaves i on the delimiter after it or at the end of
// the line. There is always at least one field, so an empty line gives one empty field.
SplitLine splitFields(std::string_view line, char delimiter) {
  SplitLine split;
  std::size_t i = 0;
  for (;;) {
    std::string field;
    while (i < line.size() && isBlank(line[i]) && line[i] != delimiter) ++i;
    // A quote is special only as the first character after the blanks; in a"b it is plain text.
    if (i < line.size() && line[i] == '"') {
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          // Two quotes in a row stand for one, and the extra step keeps the second from being
          // taken as the closing quote.
          field += '"';
          ++i;
        } else {
          closed = true;
          ++i;
          break;
        }
      }
      while (i < line.size() && isBlank(line[i]) && line[i] != delimiter) ++i;
      // For "a"b,1 the b after the closing quote clears ok, and reading goes on at the comma,
      // which gives the fields a and 1.
      if (!closed || (i < line.size() && line[i] != delimiter)) split.ok = false;
      const std::size_t next = line.find(delimiter, i);
      i = next == std::string_view::npos ? line.size() : next;
    } else {
      const std::size_t next = line.find(delimiter, i);
      const std::size_t end = next == std::string_view::npos ? line.size() : next;
      field = std::string(trimmed(line.substr(i, end - i), delimiter));
      i = end;
    }
    split.fields.push_back(std::move(field));
    // Checked after the field is stored, so a trailing delimiter still gives an empty last field:
    // "a," splits into two.
    if (i >= line.size()) break;
    ++i;  // the delimiter
  }
  return split;
}

char guessDelimiter(std::string_view line) {
  for (char c : {'\t', ',', ';'}) {
    if (line.find(c) != std::string_view::npos) return c;
  }
  return ',';
}

char delimiterFrom(const std::string& word) {
  if (word == "tab" || word == "\\t") return '\t';
  // A quote or a line break cannot serve, as they already have a meaning in the table. The 0
  // returned for a bad word means "guess" to pickColumn, so a caller has to test for it first.
  if (word.size() == 1 && word[0] != '"' && word[0] != '\n' && word[0] != '\r') return word[0];
  return 0;
}

ColumnPick pickColumn(std::string_view text, std::string_view name, const std::string& column,
                      char delimiter, bool skipInvalid) {
  ColumnPick pick;
  // Left in place, the mark would become part of the first field, whose name would then not match
  // and whose opening quote would not be seen.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::string_view rest = text;
  const std::string_view firstLine = nextTableLine(rest);
  if (delimiter == 0) delimiter = guessDelimiter(firstLine);
  bool isHeader = false;
  std::string error;
  const std::size_t index = columnIndex(column, splitFields(firstLine, delimiter), isHeader, error);
  if (index == SIZE_MAX) {
    pick.error = std::string(name) + ": " + error;
    return pick;
  }
  pick.headerLines = isHeader ? 1 : 0;
  // Back to the first line, so that lineNumber counts the header too and a first line of data is
  // picked like the others.
  rest = text;
  for (std::size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
    const std::string_view line = nextTableLine(rest);
    if (lineNumber <= pick.headerLines) continue;
    if (line.empty()) {
      pick.text += '\n';
      continue;
    }
    const SplitLine split = splitFields(line, delimiter);
    const std::string problem = fieldProblem(split, index);
    if (!problem.empty() && !skipInvalid) {
      // Drops what was already picked, so an error never comes with part of a column.
      pick.text.clear();
      pick.error = std::string(name) + ":" + std::to_string(lineNumber) + ": " + problem;
      return pick;
    }
    // A line that does not fit reads as one that is not a number, to be skipped.
    pick.text += problem.empty() ? split.fields[index] : std::string("-");
    pick.text += '\n';
  }
  return pick;
}

}  // namespace scoring
