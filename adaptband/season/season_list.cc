#include "adaptband/season/season_list.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace adaptband {
namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits, with a fraction after a point for a period: the span [from, to).
bool plainDecimal(const char* from, const char* to, bool fraction) {
  const char* at = from;
  while (at < to && isDigit(*at)) ++at;
  if (at == from) return false;
  if (at < to && fraction && *at == '.') {
    const char* digits = ++at;
    while (at < to && isDigit(*at)) ++at;
    if (at == digits) return false;
  }
  return at == to;
}

SeasonRead fault(std::string error) { return stream::refusal<SeasonList>(std::move(error)); }

// The periods not told their harmonics share what the told ones leave:
// each its default, or, where those pass the budget, equal shares of it (a
// short period's own count when less, its rest shared by the others).
// False when the budget leaves less than one a period.
bool shareHarmonics(SeasonList& list, const bool (&told)[kMostPeriods], int budget) {
  int untold = 0;
  for (int p = 0; p < list.count; ++p) untold += told[p] ? 0 : 1;
  if (untold == 0) return true;
  if (budget < untold) return false;
  // Periods whose default fits its share take it; the rest split what is left.
  bool settled[kMostPeriods] = {};
  for (bool changed = true; changed;) {
    changed = false;
    const int share = untold > 0 ? budget / untold : 0;
    for (int p = 0; p < list.count; ++p) {
      if (told[p] || settled[p] || list.harmonics[p] > share) continue;
      settled[p] = true;
      budget -= list.harmonics[p];
      --untold;
      changed = true;
    }
  }
  for (int p = 0; p < list.count; ++p) {
    if (told[p] || settled[p]) continue;
    list.harmonics[p] = budget / untold;
  }
  return true;
}

}  // namespace

int defaultHarmonics(double period) {
  const double half = std::floor(period / 2);
  return half < kDefaultHarmonics ? static_cast<int>(half) : kDefaultHarmonics;
}

SeasonRead readSeasons(const char* text) {
  SeasonList list;
  int harmonics = 0;  // told
  bool told[kMostPeriods] = {};
  const std::string all(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = all.find(',', start);
    const std::string item = all.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::size_t colon = item.find(':');
    const std::string period = item.substr(0, colon);
    if (!plainDecimal(period.data(), period.data() + period.size(), true)) {
      return fault("a season's period must be a number such as 12 or 365.25, not '" + item + "'");
    }
    const double length = std::strtod(period.c_str(), nullptr);
    if (!(length >= kShortestPeriod && length <= kLongestKnownPeriod)) {
      return fault("a season's period must be from 2 to 10000000, not '" + period + "'");
    }
    int count = defaultHarmonics(length);
    if (colon != std::string::npos) {
      const std::string k = item.substr(colon + 1);
      const bool plain = plainDecimal(k.data(), k.data() + k.size(), false) && k.size() <= 3;
      count = plain ? std::atoi(k.c_str()) : 0;
      if (count < 1 || count > std::floor(length / 2)) {
        return fault("the harmonics of period " + period + " must be from 1 to half of it, not '" +
                     k + "'");
      }
    }
    if (list.count == kMostPeriods)
      return fault("at most " + std::to_string(kMostPeriods) + " seasons");
    told[list.count] = colon != std::string::npos;
    if (told[list.count]) harmonics += count;
    list.periods[list.count] = length;
    list.harmonics[list.count] = count;
    ++list.count;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (harmonics > kMostHarmonics)
    return fault("at most " + std::to_string(kMostHarmonics) + " harmonics in all the seasons");
  if (!shareHarmonics(list, told, kMostHarmonics - harmonics))
    return fault("at most " + std::to_string(kMostHarmonics) +
                 " harmonics in all the seasons, and at least one a season");
  return {list, ""};
}

}  // namespace adaptband
