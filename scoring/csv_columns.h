// One column of a table of delimited text (CSV, TSV, or fields parted by
// semicolons) made into a text of one field a line, which the stream reader
// then reads as numbers. The column is named by its position from 1 or by
// its name in a header line. A field may be quoted with double quotes, a
// doubled quote standing for one inside; blanks around a field are let be.
// A field may not hold a line break: each line of the text is one record.
#ifndef SCORING_CSV_COLUMNS_H_
#define SCORING_CSV_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scoring {

// The fields of one line, unquoted; false in ok when a quote is not closed
// or text follows a closing quote.
struct SplitLine {
  std::vector<std::string> fields;
  bool ok = true;
};
SplitLine splitFields(std::string_view line, char delimiter);

// The delimiter of a table whose first line is line: a tab, else a comma,
// else a semicolon, whichever it holds first in that order; a comma when
// it holds none of them.
char guessDelimiter(std::string_view line);

// The highest position --column takes.
constexpr std::size_t kMostColumns = 1000000;

// Why column names no column at all, said for --column: empty, or a
// position of 0 or above kMostColumns; "" when it may name one.
std::string columnProblem(const std::string& column);

// Where a column lies in a table whose first line split as first: its
// index, and whether it makes the first line a header (a name, or a field
// there that is not a number); index SIZE_MAX and the error set ("no column
// ..." or columnProblem's words) when it names none.
struct ColumnPlace {
  std::size_t index = SIZE_MAX;
  bool header = false;
  std::string error;
};
ColumnPlace placeColumn(const std::string& column, const SplitLine& first);

// Why the field at index of a split line cannot be read (a broken quote, too
// few fields, an empty field); "" when it can.
std::string fieldProblem(const SplitLine& split, std::size_t index);

// The next line of text, without its line feed and carriage return; text
// moves past it.
std::string_view nextTableLine(std::string_view& text);

// What the column option names: the position from 1 when column is all
// digits, else a name looked up in the header line.
struct ColumnPick {
  std::string text;             // the picked field of each line, one a line
  std::size_t headerLines = 0;  // 1 when the first line was a header, left out of text
  std::string error;            // "NAME:LINE: ..." or "NAME: ..."; empty when fine
};

// Picks column from each line of text. The first line is a header when the
// column is named, or when its field at the column's position is not a
// number (of any decimals); an unknown name is an error that lists the
// header's names. A line with too few fields, an empty field or a broken
// quote is an error naming its line, unless skipInvalid: then it reads as
// a line that is not a number, which the stream reader skips. delimiter 0:
// guessed from the first line. Empty lines stay empty.
ColumnPick pickColumn(std::string_view text, std::string_view name, const std::string& column,
                      char delimiter, bool skipInvalid);

// The delimiter a --delimiter word stands for: one character, or "tab";
// 0 when the word is neither.
char delimiterFrom(const std::string& word);

}  // namespace scoring

#endif  // SCORING_CSV_COLUMNS_H_
