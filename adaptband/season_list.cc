/*
 * Reads a comma-separated list of seasons, each a period with an optional harmonic count after a
 * colon, such as "12:3,365.25". Each item is checked as text before it is converted, then against
 * the limits on its period, its harmonics and the list's totals. The first item that fails ends
 * the reading with an error message in place of a list.
 */
#include "adaptband/season_list.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace adaptband {
namespace {

// std::isdigit is undefined for negative values other than EOF, which a plain char may hold, hence
// the cast.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits, with a fraction after a point for a period: the span [from, to).
bool plainDecimal(const char* from, const char* to, bool fraction) {
  const char* at = from;
  while (at < to && isDigit(*at)) ++at;
  // Digits are needed on both sides of the point: "12" and "365.25" pass, while ".5" and "5." do
  // not.
  if (at == from) return false;
  if (at < to && fraction && *at == '.') {
    const char* digits = ++at;
    while (at < to && isDigit(*at)) ++at;
    if (at == digits) return false;
  }
  // Leftover characters such as a sign, a space or an exponent refuse the text.
  return at == to;
}

// Starts from a new SeasonRead, so seasons read before the bad item are not returned.
SeasonRead fault(std::string error) {
  SeasonRead read;
  read.error = std::move(error);
  return read;
}

}  // namespace

int defaultHarmonics(double period) {
  const double half = std::floor(period / 2);
  return half < kDefaultHarmonics ? static_cast<int>(half) : kDefaultHarmonics;
}

SeasonRead readSeasons(const char* text) {
  SeasonRead read;
  SeasonList& list = read.seasons;
  int harmonics = 0;
  const std::string all(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = all.find(',', start);
    // Without a further comma, npos as the length takes the rest. An empty text or a trailing
    // comma gives an empty item, which the check on the period refuses.
    const std::string item = all.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::size_t colon = item.find(':');
    const std::string period = item.substr(0, colon);
    if (!plainDecimal(period.data(), period.data() + period.size(), true)) {
      return fault("a season's period must be a number such as 12 or 365.25, not '" + item + "'");
    }
    const double length = std::strtod(period.c_str(), nullptr);
    // Digits too many for a double become infinity in strtod and fail the upper bound. The message
    // spells the limits out, so it has to follow the constants.
    if (!(length >= kShortestPeriod && length <= kLongestKnownPeriod)) {
      return fault("a season's period must be from 2 to 10000000, not '" + period + "'");
    }
    int count = defaultHarmonics(length);
    if (colon != std::string::npos) {
      const std::string k = item.substr(colon + 1);
      // Three digits at most keep atoi within int. Text that is not plain becomes 0 and gets the
      // same error as a count out of range, so "12:" is refused and does not fall back to the
      // default.
      const bool plain = plainDecimal(k.data(), k.data() + k.size(), false) && k.size() <= 3;
      count = plain ? std::atoi(k.c_str()) : 0;
      if (count < 1 || count > std::floor(length / 2)) {
        return fault("the harmonics of period " + period + " must be from 1 to half of it, not '" +
                     k + "'");
      }
    }
    // Checked before the writes below, which would otherwise run past the arrays.
    if (list.count == kMostPeriods)
      return fault("at most " + std::to_string(kMostPeriods) + " seasons");
    harmonics += count;
    if (harmonics > kMostHarmonics)
      return fault("at most " + std::to_string(kMostHarmonics) + " harmonics in all the seasons");
    list.periods[list.count] = length;
    list.harmonics[list.count] = count;
    ++list.count;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return read;
}

}  // namespace adaptband
