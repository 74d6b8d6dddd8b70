// Reading a stream of numbers from a file or standard input: one integer a
// line, an optional sign and digits, one trailing carriage return allowed.
// A UTF-8 byte-order mark before the first line and empty lines after the
// last number are let be. On request, lines that are not numbers are skipped
// and counted, and decimal numbers are taken in units of their last decimal.
#ifndef SCORING_STREAM_INPUT_H_
#define SCORING_STREAM_INPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "stream/decimal_number.h"
#include "stream/number.h"

namespace scoring {

using stream::Number;

struct ReadRules {
  // Digits taken after a decimal point; each number is multiplied by
  // 10^decimals. Negative: integers only.
  int decimals = -1;
  // Skip lines that are not numbers instead of stopping at the first.
  bool skipInvalid = false;
  // A file's column to read (csv_columns.h): its position from 1 or its
  // name in the header; empty: the whole line. delimiter 0: guessed.
  std::string column;
  char delimiter = 0;
};

struct StreamRead {
  std::vector<Number> nbrs;
  std::string error;   // empty when the stream read cleanly
  unsigned scale = 0;  // the numbers are the stream's times 10^scale
  std::string note;    // "NAME: skipped N lines that are not integers", or empty

  bool ok() const { return error.empty(); }
};

// What one line or field is, read under the rules.
stream::DecimalParse parseField(std::string_view line, const ReadRules& rules);

// Why a line that did not read as a number was refused ("not an integer:
// "TEXT"", ...), without the hint.
std::string numberProblem(const stream::DecimalParse& parse, std::string_view line,
                          const ReadRules& rules);

// Splits text into lines (a final line without a line feed counts) and
// parses each. The first line that is not an integer is an error
// "NAME:LINE: not an integer: "TEXT"" (or "not a number" with decimals), as
// are a number with more decimals than asked and one out of range once
// multiplied. A text without numbers is an error too. Each error says what
// to try, when something would (read_hint.h). The text's first line is line
// firstLine of what the user gave (a table's header left out before it).
StreamRead readNumbers(std::string_view text, std::string_view name, const ReadRules& rules = {},
                       std::size_t firstLine = 1);

// The whole content of the file at path, or of standard input for "-".
struct FileRead {
  std::string text;
  std::string error;  // "PATH: " and the system's description
};
FileRead readWholeFile(const std::string& path);

// readWholeFile and readNumbers together, with the column of rules picked
// out first when one is named.
StreamRead readStreamFile(const std::string& path, const ReadRules& rules = {});

}  // namespace scoring

#endif  // SCORING_STREAM_INPUT_H_
