/*
 * Converts the text of a time to seconds since the epoch, and such seconds back to UTC text.
 * parseTime tells plain seconds from a date, then walks a date from left to right with one
 * position that digits and timeOfDay move forward, until utcOffset accounts for the rest of the
 * text. A part that does not fit gives nullopt, which parseTime passes on. Dates are counted in
 * eras of 400 years that begin in March, and utcText undoes the arithmetic of daysFromCivil, so
 * the two must change together.
 */
#include "scoring/time_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace scoring {

namespace {

constexpr double kSecondsADay = 86400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` digits at text[at], moving at past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  // Tested before the loop so that it stays inside the text. On failure at is left where it was.
  if (text.size() < at + count) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  at += count;
  return value;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table; parseTime checks that before it calls.
int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// A plain number of seconds: an optional sign, digits, at most one point
// with digits on one side of it at least.
std::optional<double> plainSeconds(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digitCount = 0;
  bool point = false;
  // Looking at each character first keeps out forms that from_chars would accept, such as the
  // exponent in "12e3", "inf" or "nan".
  for (std::size_t j = i; j < text.size(); ++j) {
    if (isDigit(text[j])) {
      ++digitCount;
    } else if (text[j] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone sign or point, and more than 18 digits, counted on both sides of the point and
  // with leading zeros. Past this test text is not empty, so text[0] below exists.
  if (digitCount == 0 || digitCount > 18) return std::nullopt;
  // from_chars takes no leading '+'.
  const std::string_view number = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// The offset from UTC at text[at], in seconds: Z, +HH:MM, +HHMM or +HH
// (or with a minus); 0 at the end of the text.
std::optional<double> utcOffset(std::string_view text, std::size_t at) {
  if (at == text.size()) return 0.0;
  if (text[at] == 'Z' || text[at] == 'z') {
    if (at + 1 == text.size()) return 0.0;
    return std::nullopt;
  }
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  const double sign = text[at] == '-' ? -1 : 1;
  std::size_t i = at + 1;
  const std::optional<int> hours = digits(text, i, 2);
  if (!hours || *hours > 23) return std::nullopt;
  int minutes = 0;
  if (i < text.size()) {
    if (text[i] == ':') ++i;
    // After the hours, whatever remains must be two digits of minutes, so "+02:7" and "+02:" both
    // fail.
    const std::optional<int> m = digits(text, i, 2);
    if (!m || *m > 59) return std::nullopt;
    minutes = *m;
  }
  if (i != text.size()) return std::nullopt;
  // Positive when local time is ahead of UTC, which is why parseTime subtracts it: 12:30:15+02:00
  // is 10:30:15 UTC.
  return sign * (*hours * 3600.0 + minutes * 60.0);
}

// The time of day at text[at] (HH:MM[:SS[.F]]), in seconds, and where it
// ends.
std::optional<double> timeOfDay(std::string_view text, std::size_t& at) {
  const std::optional<int> hours = digits(text, at, 2);
  if (!hours || *hours > 23 || at >= text.size() || text[at] != ':') return std::nullopt;
  ++at;
  const std::optional<int> minutes = digits(text, at, 2);
  if (!minutes || *minutes > 59) return std::nullopt;
  double seconds = *hours * 3600.0 + *minutes * 60.0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    const std::optional<int> whole = digits(text, at, 2);
    if (!whole || *whole > 60) return std::nullopt;  // 60: a leap second
    // With 60 the sum runs into the next minute: 23:59:60 gives 86400, the same instant as the
    // next midnight.
    seconds += *whole;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      // Weight of the next digit: for ".25" the loop adds 2 * 0.1 and then 5 * 0.01.
      double scale = 0.1;
      const std::size_t first = at;
      for (; at < text.size() && isDigit(text[at]); ++at, scale /= 10) {
        seconds += (text[at] - '0') * scale;
      }
      if (at == first) return std::nullopt;
    }
  }
  return seconds;
}

}  // namespace

// For 1970-03-01, y is 1970, era 4, yearOfEra 370 and dayOfYear 0; dayOfEra is 135050 + 92 - 3 =
// 135139, and 584388 + 135139 - 719468 gives 59. The date must be a valid one, as nothing is
// checked here.
std::int64_t daysFromCivil(int year, int month, int day) {
  // Years from March, so that the leap day ends a year.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division drops the fraction towards zero, so a negative y is shifted first to round down.
  // January of year 0 has y = -1, which gives era -1 and yearOfEra 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // Months count from March as 0, and (153 * m + 2) / 5 is the number of days before month m: 0
  // for March, 31 for April, 61 for May.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

std::optional<double> parseTime(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A date has at least 10 characters and a dash after the year. "1704067200" has the length but
  // no dash there, so it is read as seconds; "2024-1-01" is too short and fails in plainSeconds at
  // its dash.
  if (text.size() < 10 || text[4] != '-') return plainSeconds(text);
  std::size_t at = 0;
  const std::optional<int> year = digits(text, at, 4);
  if (!year || text[at++] != '-') return std::nullopt;
  const std::optional<int> month = digits(text, at, 2);
  if (!month || *month < 1 || *month > 12 || at >= text.size() || text[at++] != '-') {
    return std::nullopt;
  }
  const std::optional<int> day = digits(text, at, 2);
  if (!day || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  double seconds = static_cast<double>(daysFromCivil(*year, *month, *day)) * kSecondsADay;
  if (at == text.size()) return seconds;
  if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
  ++at;
  const std::optional<double> inDay = timeOfDay(text, at);
  if (!inDay) return std::nullopt;
  const std::optional<double> offset = utcOffset(text, at);
  if (!offset) return std::nullopt;
  return seconds + *inDay - *offset;
}

std::string utcText(double seconds, std::size_t length) {
  const double first = static_cast<double>(daysFromCivil(kFirstYear, 1, 1)) * kSecondsADay;
  const double last = static_cast<double>(daysFromCivil(kLastYear + 1, 1, 1)) * kSecondsADay;
  // Written as a negation so that NaN, which fails every comparison, also gives the empty text.
  if (!(seconds >= first && seconds < last)) return "";
  // floor, not a cast, keeps times before 1970 right: -1 falls on day -1 with 86399 seconds in the
  // day, 23:59:59.
  const double dayStart = std::floor(seconds / kSecondsADay);
  auto days = static_cast<std::int64_t>(dayStart);
  auto inDay = static_cast<std::int64_t>(std::floor(seconds - dayStart * kSecondsADay));
  if (inDay >= 86400) {  // rounding at the end of a day
    inDay -= 86400;
    ++days;
  }
  // The inverse of daysFromCivil.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399, where a bare division would give 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The month counted from March, 0 to 11. Day 31 gives 157 / 153 = 1, April, and day becomes 31 -
  // 31 + 1 = 1. Values 10 and 11 are January and February, which belong to the next civil year,
  // hence the 1 added to year.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(inDay / 3600),
                static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
  return std::string(buffer).substr(0, length);
}

}  // namespace scoring
