/*
 * Loads a file or standard input whole, narrows it to one column if the rules name one, and turns
 * the remaining lines into numbers. Failures travel as text in the error field of each result, and
 * the numbers are then left empty, so callers test error before using them. parseField and
 * numberProblem hold the rules for a single field and also serve the table reader.
 */
#include "scoring/stream_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "scoring/csv_columns.h"
#include "scoring/read_hint.h"
#include "stream/answer_line.h"
#include "stream/decimal_number.h"
#include "stream/parse_number.h"

namespace scoring {

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// True when every line of text is empty (a carriage return alone counts as
// empty): the blank tail many editors leave.
bool onlyEmptyLines(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') continue;
    // A carriage return passes only as part of a line end, so a space or a doubled carriage return
    // makes the line count as content.
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
    return false;
  }
  return true;
}

}  // namespace

stream::DecimalParse parseField(std::string_view line, const ReadRules& rules) {
  // Zero decimals also goes through parseDecimal. Without decimals, an integer refused for
  // whatever reason becomes notNumber, so tooManyDecimals and outOfRange need decimals >= 0.
  if (rules.decimals >= 0) return stream::parseDecimal(line, static_cast<unsigned>(rules.decimals));
  const stream::ParseResult parsed = stream::parseNumber(line);
  return {parsed.ok ? stream::DecimalParse::Kind::number : stream::DecimalParse::Kind::notNumber,
          parsed.nbr};
}

std::string numberProblem(const stream::DecimalParse& parse, std::string_view line,
                          const ReadRules& rules) {
  const std::string quoted = stream::quotedLine(line);
  switch (parse.kind) {
    case stream::DecimalParse::Kind::number:
      break;
    case stream::DecimalParse::Kind::notNumber:
      return (rules.decimals >= 0 ? "not a number: " : "not an integer: ") + quoted;
    case stream::DecimalParse::Kind::tooManyDecimals:
      return "more than " + std::to_string(rules.decimals) +
             (rules.decimals == 1 ? " digit" : " digits") + " after the point: " + quoted;
    case stream::DecimalParse::Kind::outOfRange:
      return "beyond the 64-bit range once multiplied by 10^" + std::to_string(rules.decimals) +
             ": " + quoted;
  }
  // Reached for a field that did read as a number: there is no problem to tell.
  return "";
}

namespace {

std::string skippedNote(std::string_view name, std::size_t skipped, const ReadRules& rules) {
  if (skipped == 0) return "";
  const bool one = skipped == 1;
  const std::string what =
      rules.decimals >= 0 ? (one ? "a number" : "numbers") : (one ? "an integer" : "integers");
  return std::string(name) + ": skipped " + std::to_string(skipped) +
         (one ? " line that is not " : " lines that are not ") + what;
}

}  // namespace

StreamRead readNumbers(std::string_view text, std::string_view name, const ReadRules& rules,
                       std::size_t firstLine) {
  StreamRead read;
  if (rules.decimals > 0) read.scale = static_cast<unsigned>(rules.decimals);
  // Left in place, the mark would be taken as part of the first line's text. substr clamps, so a
  // text shorter than the mark is fine.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  // The loop increments before it uses the number, so the first line is reported as firstLine
  // itself.
  std::size_t lineNumber = firstLine - 1;
  std::size_t skipped = 0;
  std::string hint;  // from the first line skipped
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    // npos + 1 is 0, which would hand back the whole text and loop forever, so a last line without
    // a feed is handled apart.
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty line ends the reading only if nothing but empty lines follows. In the middle of the
    // numbers it goes to parseField like other lines.
    if (line.empty() && onlyEmptyLines(text)) break;
    const stream::DecimalParse parsed = parseField(line, rules);
    // Skipping covers only notNumber: a number with too many decimals or out of range still stops
    // the reading, even with skipInvalid.
    if (parsed.kind == stream::DecimalParse::Kind::notNumber && rules.skipInvalid) {
      if (skipped++ == 0) hint = readHint(line, rules);
      continue;
    }
    if (parsed.kind != stream::DecimalParse::Kind::number) {
      // Drops the numbers before the bad line, so that a failed read never looks like a shorter
      // stream.
      read.nbrs.clear();
      read.error = std::string(name) + ":" + std::to_string(lineNumber) + ": " +
                   numberProblem(parsed, line, rules) + readHint(line, rules);
      return read;
    }
    read.nbrs.push_back(parsed.nbr);
  }
  // Covers an empty text as well as one whose lines were all skipped; in the second case the hint
  // kept from the first skipped line is added.
  if (read.nbrs.empty()) {
    read.error = std::string(name) + ": no numbers" + hint;
    return read;
  }
  read.note = skippedNote(name, skipped, rules);
  return read;
}

FileRead readWholeFile(const std::string& path) {
  FileRead read;
  const bool standardInput = path == "-";
  int fd = 0;
  if (!standardInput) {
    // A signal can interrupt open before it finishes; that is no failure of the file, so the call
    // is repeated.
    do {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      read.error = path + ": " + std::strerror(errno);
      return read;
    }
  }
  char buffer[65536];
  for (;;) {
    // The :: is needed because the local variable read hides the system call. One call may return
    // less than the buffer holds, as pipes often do, so only a count of 0 ends the loop.
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      read.text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      // errno is read before close, which could overwrite it, and the part already loaded is
      // dropped.
      read.error = path + ": " + std::strerror(errno);
      read.text.clear();
      break;
    }
  }
  // Standard input was not opened here, so it is left open.
  if (!standardInput) close(fd);
  return read;
}

StreamRead readStreamFile(const std::string& path, const ReadRules& rules) {
  const FileRead file = readWholeFile(path);
  if (!file.error.empty()) return StreamRead{{}, file.error, 0, ""};
  const std::string_view name = path == "-" ? std::string_view("(standard input)") : path;
  if (rules.column.empty()) return readNumbers(file.text, name, rules);
  const ColumnPick pick =
      pickColumn(file.text, name, rules.column, rules.delimiter, rules.skipInvalid);
  if (!pick.error.empty()) return StreamRead{{}, pick.error, 0, ""};
  return readNumbers(pick.text, name, rules, pick.headerLines + 1);
}

}  // namespace scoring
