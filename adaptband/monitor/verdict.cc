/*
 * Measures how far a reading lies outside its band and turns a key's verdicts into alert openings
 * and closings, with the text for both. The per-key state belongs to the caller and is changed in
 * place, so a key's readings must come in order.
 */
#include "adaptband/monitor/verdict.h"

#include <cmath>

namespace adaptband {
namespace {

// b - a for a <= b, exact in 64 unsigned bits.
std::uint64_t gap(stream::Number a, stream::Number b) {
  // Unsigned subtraction wraps, so INT64_MIN to INT64_MAX gives 2^64 - 1 where a signed difference
  // would overflow.
  return static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace

std::uint64_t severityHundredths(stream::Band band, stream::Number y) {
  std::uint64_t distance = 0;
  if (y > band.upper) {
    distance = gap(band.upper, y);
  } else if (y < band.lower) {
    distance = gap(y, band.lower);
  } else {
    return 0;
  }
  const std::uint64_t width = band.upper > band.lower ? gap(band.lower, band.upper) : 1;
  std::uint64_t hundredths = 0;
  if (distance <= UINT64_MAX / 100) {
    // Exact: the product fits, and the sum stays below 2^64.
    hundredths = distance * 100 / width + (distance * 100 % width != 0 ? 1 : 0);
  } else {
    const double widths =
        std::ceil(static_cast<double>(distance) / static_cast<double>(width) * 100);
    // Compared before the cast, since a double too large for 64 bits has no defined conversion.
    hundredths = widths >= static_cast<double>(kMostSeverity) ? kMostSeverity
                                                              : static_cast<std::uint64_t>(widths);
  }
  return hundredths < kMostSeverity ? hundredths : kMostSeverity;
}

void appendSeverity(std::string& line, std::uint64_t hundredths) {
  line += std::to_string(hundredths / 100);
  line += '.';
  line += static_cast<char>('0' + hundredths % 100 / 10);
  line += static_cast<char>('0' + hundredths % 10);
}

Transition alertStep(AlertState& state, Verdict verdict, const AlertRule& rule) {
  if (verdict == Verdict::none) return Transition::none;
  // Only verdicts against the present state count; one that agrees with it restarts the run.
  const bool against = state.open ? verdict == Verdict::in : verdict == Verdict::out;
  if (!against) {
    state.run = 0;
    return Transition::none;
  }
  ++state.run;
  if (state.run < (state.open ? rule.closeAfter : rule.openAfter)) return Transition::none;
  state.open = !state.open;
  state.run = 0;
  return state.open ? Transition::open : Transition::close;
}

Verdict learntVerdict(KeyVerdict& key, Verdict verdict, std::uint64_t learning) {
  // Judged before counting: with learning 3, counts 0, 1 and 2 give none.
  const bool young = key.readings < learning;
  // Wrapping to 0 would make a restored key learn again.
  if (key.readings != UINT64_MAX) ++key.readings;
  return young ? Verdict::none : verdict;
}

bool olderThanLast(KeyVerdict& key, stream::Number time) {
  // The timed flag lets a first time below 0 through; equal times pass too.
  if (key.timed && time < key.lastTime) return true;
  key.timed = true;
  key.lastTime = time;
  return false;
}

void formatAlert(std::string& line, std::string_view key, Transition transition,
                 std::uint64_t hundredths, std::string_view rest) {
  line.clear();
  if (!key.empty()) {
    line.append(key.data(), key.size());
    line += ' ';
  }
  if (transition == Transition::open) {
    line += "open ";
    appendSeverity(line, hundredths);
  } else {
    line += "close -";
  }
  // Appended as given, so rest must bring its own leading space.
  line.append(rest.data(), rest.size());
  line += '\n';
}

}  // namespace adaptband
