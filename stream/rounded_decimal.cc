#include "stream/rounded_decimal.h"

#include <cstdint>
#include <string>

namespace stream {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

bool isMissing(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return sameWord(text, "nan") || sameWord(text, "inf") || sameWord(text, "infinity");
}

// An exponent beyond this only says "zero" or "out of range": held here,
// so that its digits cannot overflow.
constexpr long kExponentHeld = 100000;

// The value as its significant digits and a power of ten: digits x 10^power.
struct Digits {
  std::string digits;  // no leading zeros; empty for zero
  long power = 0;
  bool negative = false;
};

bool splitDigits(std::string_view text, Digits& out) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    out.negative = text[at] == '-';
    ++at;
  }
  std::size_t seen = 0;
  long fraction = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      ++seen;
      if (point) ++fraction;
      if (!out.digits.empty() || c != '0') out.digits += c;
    } else {
      break;
    }
  }
  if (seen == 0) return false;
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    if (at == text.size()) return false;
    for (; at < text.size() && isDigit(text[at]); ++at) {
      if (exponent < kExponentHeld) exponent = exponent * 10 + (text[at] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (at != text.size()) return false;
  out.power = exponent - fraction;
  return true;
}

// Whether the dropped digits (all of them after the kept ones) round the
// kept value up, half to even.
bool roundsUp(const std::string& dropped, bool keptOdd) {
  if (dropped.empty() || dropped[0] < '5') return false;
  if (dropped[0] > '5') return true;
  for (std::size_t i = 1; i < dropped.size(); ++i) {
    if (dropped[i] != '0') return true;
  }
  return keptOdd;
}

bool anyNonZero(const std::string& digits) {
  return digits.find_first_not_of('0') != std::string::npos;
}

}  // namespace

RoundedDecimal readRoundedDecimal(std::string_view text, unsigned decimals) {
  if (isMissing(text)) return {RoundedDecimal::Kind::missing, 0};
  Digits value;
  if (!splitDigits(text, value)) return {};
  if (value.digits.empty()) return {RoundedDecimal::Kind::exact, 0};
  // The units: digits x 10^shift.
  const long shift = value.power + static_cast<long>(decimals);
  std::string kept = value.digits;
  std::string dropped;
  if (shift < 0) {
    const auto drop = static_cast<std::size_t>(-shift);
    // Below half a unit when a zero stands before the digits dropped.
    if (drop > kept.size()) return {RoundedDecimal::Kind::rounded, 0};
    if (drop == kept.size()) {
      dropped = kept;
      kept.clear();
    } else {
      dropped = kept.substr(kept.size() - drop);
      kept.resize(kept.size() - drop);
    }
  } else {
    if (static_cast<std::size_t>(shift) > 19) return {RoundedDecimal::Kind::outOfRange, 0};
    kept.append(static_cast<std::size_t>(shift), '0');
  }
  if (kept.size() > 19) return {RoundedDecimal::Kind::outOfRange, 0};
  std::uint64_t magnitude = 0;
  for (const char c : kept) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  const bool up = roundsUp(dropped, magnitude % 2 == 1);
  // 19 digits stay below 2^64 - 1, so the step up cannot wrap.
  if (up) ++magnitude;
  const std::uint64_t limit =
      value.negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return {RoundedDecimal::Kind::outOfRange, 0};
  const RoundedDecimal::Kind kind =
      anyNonZero(dropped) ? RoundedDecimal::Kind::rounded : RoundedDecimal::Kind::exact;
  if (!value.negative) return {kind, static_cast<Number>(magnitude)};
  // -2^63 is the one magnitude whose negation is not a positive Number.
  const Number nbr =
      magnitude == std::uint64_t{1} << 63 ? INT64_MIN : -static_cast<Number>(magnitude);
  return {kind, nbr};
}

}  // namespace stream
