// The time of a row of a table (--time): an ISO 8601 date or date and time,
// or a plain number of seconds since the epoch, read as seconds since
// 1970-01-01T00:00:00Z. A date and time without an offset is taken as UTC.
#ifndef SCORING_TIME_VALUE_H_
#define SCORING_TIME_VALUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scoring {

// The years a date may have: four digits.
constexpr int kFirstYear = 0;
constexpr int kLastYear = 9999;

// Seconds since the epoch of text, or nothing when it is none of:
//   SECONDS                       such as 1704067200 or -12.5 (digits, a point)
//   YYYY-MM-DD                    midnight UTC
//   YYYY-MM-DD[T| ]HH:MM[:SS[.F]][Z|+HH:MM|-HH:MM|+HHMM|+HH]
std::optional<double> parseTime(std::string_view text);

// Days from 1970-01-01 to the date (the civil calendar, proleptic).
std::int64_t daysFromCivil(int year, int month, int day);

// The UTC date and time of seconds since the epoch, as
// "YYYY-MM-DDTHH:MM:SS" cut to the first `length` characters (10 for the
// date alone, 16 without seconds); "" beyond the years above.
std::string utcText(double seconds, std::size_t length = 19);

}  // namespace scoring

#endif  // SCORING_TIME_VALUE_H_
