// Reading the number of a line in the units a program works in: a whole
// number as it is, or, when the program reads decimals, a decimal with up to
// that many digits after the point as a whole number of its smallest unit
// ("37.25" with 2 decimals is 3725). Also tells a decimal number apart from
// other text when decimals are not read, so that the program can say which
// option reads it, and words each kind of skipped line for standard error.
#ifndef STREAM_SCALED_NUMBER_H_
#define STREAM_SCALED_NUMBER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "stream/number.h"

namespace stream {

// Decimals read: none (whole numbers only), or 0 to kMostDecimals.
constexpr int kWholeNumbers = -1;

struct ScaledRead {
  enum class Kind {
    number,
    notNumber,
    decimalNotRead,   // a decimal number, but decimals are not read
    tooManyDecimals,  // more digits after the point than decimals
    outOfRange,       // the value times 10^decimals leaves 64 bits
  };
  Kind kind = Kind::notNumber;
  Number nbr = 0;  // the value times 10^decimals, when a number
};

constexpr int kScaledReadKinds = 5;

// text as a number: with decimals kWholeNumbers, a whole number as
// parseNumber reads it; otherwise a decimal as parseDecimal reads it.
ScaledRead readScaled(std::string_view text, int decimals);

// The words on standard error for the first skipped line of a kind, after
// "PROGRAM: ", in every program: "line N: FAULT; lines like it are skipped",
// then " (HINT)" when there is a hint.
std::string skippedLine(std::uint64_t lineNumber, std::string_view fault,
                        std::string_view hint = {});

// skippedLine for a line whose number does not read: for
// example "line 3: '37.25' is a decimal number; lines like it are skipped
// (--decimals D reads them)". The line is quoted, cut at 40 bytes.
std::string skippedLineText(ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line,
                            int decimals);

}  // namespace stream

#endif  // STREAM_SCALED_NUMBER_H_
