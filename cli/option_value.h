// Reading the values of options: a coverage, a share, a timeout in seconds,
// a period between saves, a seed, a count or a number of decimal digits. Every program that takes
// options reads them here, so that one text is taken or refused the same way
// by each: plain decimal only (no blank, no hexadecimal, no "inf" or "nan"),
// nothing beyond the range silently held at a limit. A refused value comes
// with one line that names the option, what it must be and the text given.
#ifndef CLI_OPTION_VALUE_H_
#define CLI_OPTION_VALUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "stream/value_read.h"

namespace cli {

// The share of bands that should hold the next number, unless asked.
constexpr double kDefaultCoverage = 0.9;
// How long a partner program has to answer one number, and the most asked.
constexpr double kDefaultTimeoutSeconds = 5.0;
constexpr double kLongestTimeoutSeconds = 86400.0;
// The seconds between periodic saves of a state: at least a millisecond (a
// shorter period would leave no time to read between saves), at most a year.
constexpr double kShortestSavePeriodSeconds = 0.001;
constexpr double kLongestSavePeriodSeconds = 86400.0 * 365;

// A value read, or the line that says why it was refused ("NAME must be
// ..., not 'TEXT'"): the one shape of stream/value_read.h.
template <typename T>
using ValueRead = stream::ValueRead<T>;

// A real written in plain decimal: an optional sign, digits with at most one
// point and at least one digit, then an optional exponent (e or E, an
// optional sign, digits). The nearest double, as strtod reads it; none for
// any other text or a value beyond the range of a double.
std::optional<double> readDecimal(std::string_view text);

// A whole number written in plain decimal: an optional sign and digits,
// within the 64-bit signed range.
std::optional<std::int64_t> readWhole(std::string_view text);

// The coverage P of -c/--coverage: a decimal strictly between 0 and 1.
ValueRead<double> readCoverage(std::string_view text);

// A share strictly between 0 and 1 (such as bandscore's --alpha), with the
// option's name for the message.
ValueRead<double> readShare(const std::string& name, std::string_view text);

// A timeout in seconds: a decimal above 0 and at most a day.
ValueRead<double> readTimeout(std::string_view text);

// The seconds between saves of --save-every: a decimal from
// kShortestSavePeriodSeconds to kLongestSavePeriodSeconds.
ValueRead<double> readSavePeriod(std::string_view text);

// A period in seconds (between writes of a file, before a key is stale),
// from kShortestSavePeriodSeconds to kLongestSavePeriodSeconds, with the
// option's name for the message.
ValueRead<double> readPeriod(const std::string& name, std::string_view text);

// The digits after the point of --decimals: a whole number from 0 to
// stream::kMostDecimals.
ValueRead<int> readDecimals(std::string_view text);

// A seed: any 64-bit whole number.
ValueRead<std::int64_t> readSeed(std::string_view text);

// A count (jobs, a length, decimal digits) from low to high, with the
// option's name for the message.
ValueRead<std::uint64_t> readCount(const std::string& name, std::string_view text,
                                   std::uint64_t low, std::uint64_t high);

}  // namespace cli

#endif  // CLI_OPTION_VALUE_H_
