/*
 * Turns the text of one number into a Reading and tallies the outcomes worth telling in the
 * caller's ReadingCounts. readReading takes one of two ways by decimals, whole numbers or rounded
 * decimals, and readingCountsText later joins the tallies that are not zero into one line. The
 * older tally is written here but raised by none of these functions.
 */
#include "adaptband/monitor/reading_input.h"

#include "stream/rounded_decimal.h"

namespace adaptband {
namespace {

// The 0 decimals do not matter, as the kind alone is looked at.
bool isMissingWord(std::string_view text) {
  return stream::readRoundedDecimal(text, 0).kind == stream::RoundedDecimal::Kind::missing;
}

std::string counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Reading readReading(std::string_view text, int decimals, ReadingCounts& counts) {
  using stream::ScaledRead;
  if (decimals == stream::kWholeNumbers) {
    Reading reading{stream::readScaled(text, decimals), false};
    // The second parse is made just for text already refused as a number, so plain whole numbers
    // are parsed once.
    if (reading.read.kind == ScaledRead::Kind::notNumber && isMissingWord(text)) {
      reading.missing = true;
      ++counts.missing;
    }
    return reading;
  }
  const stream::RoundedDecimal read =
      stream::readRoundedDecimal(text, static_cast<unsigned>(decimals));
  switch (read.kind) {
    // A rounded number is counted and still taken; an exact one is taken uncounted.
    case stream::RoundedDecimal::Kind::rounded:
      ++counts.rounded;
      return {{ScaledRead::Kind::number, read.nbr}, false};
    case stream::RoundedDecimal::Kind::exact:
      return {{ScaledRead::Kind::number, read.nbr}, false};
    case stream::RoundedDecimal::Kind::missing:
      ++counts.missing;
      return {{ScaledRead::Kind::notNumber, 0}, true};
    case stream::RoundedDecimal::Kind::outOfRange:
      ++counts.refused;
      return {{ScaledRead::Kind::outOfRange, 0}, false};
    // Text that is no number is not counted; the caller learns of it by the kind.
    case stream::RoundedDecimal::Kind::notNumber:
      break;
  }
  return {{ScaledRead::Kind::notNumber, 0}, false};
}

std::string readingCountsText(const ReadingCounts& counts, int decimals) {
  std::string parts;
  const auto add = [&parts](const std::string& part) {
    parts += parts.empty() ? part : ", " + part;
  };
  if (counts.rounded > 0) {
    add(counts.rounded == 1 ? "1 reading was rounded"
                            : std::to_string(counts.rounded) + " readings were rounded");
    // Appended straight to parts and not through add, which would put a comma before it.
    parts += " to " + std::to_string(decimals) + " decimals (half to even)";
  }
  if (counts.missing > 0) {
    add(counted(counts.missing, "missing reading (nan or inf) was skipped",
                "missing readings (nan or inf) were skipped"));
  }
  // readReading raises refused and rounded just on the way with decimals, so the exponent printed
  // is then a real number of places.
  if (counts.refused > 0) {
    add(counted(counts.refused, "reading was refused", "readings were refused") +
        std::string(" (beyond 64 bits in units of 10^-") + std::to_string(decimals) + ")");
  }
  if (counts.older > 0) {
    add(counted(counts.older, "reading older than its key's latest was refused",
                "readings older than their key's latest were refused") +
        std::string(" (--refuse-older)"));
  }
  return parts;
}

}  // namespace adaptband
