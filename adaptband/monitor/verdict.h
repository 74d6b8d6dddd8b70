// Verdicts worth paging on: how far out a reading fell (its severity), a
// key's first readings given no verdict while it learns (--verdict-after),
// and a key's alert, opened after K outs in a row (--alert-after) and
// closed after K ins in a row (--clear-after), told once each (--alerts).
// Kept for each key beside its series while the run lasts, never saved
// with --state.
#ifndef ADAPTBAND_MONITOR_VERDICT_H_
#define ADAPTBAND_MONITOR_VERDICT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "adaptband/monitor/series.h"
#include "stream/band.h"
#include "stream/number.h"

namespace adaptband {

// The severity of y against band in hundredths, rounded up: the distance
// of y beyond the nearer bound over the band's width (upper - lower, at
// least one unit), so 0 for y in the band and at least 1 (0.01) out of
// it; held at kMostSeverity.
constexpr std::uint64_t kMostSeverity = 100000000000000;  // 10^12 widths
std::uint64_t severityHundredths(stream::Band band, stream::Number y);

// Appends the severity as a decimal with two digits after the point.
void appendSeverity(std::string& line, std::uint64_t hundredths);

// When an alert opens and closes: after openAfter outs in a row while
// closed, after closeAfter ins in a row while open (each at least 1).
struct AlertRule {
  std::uint64_t openAfter = 1;
  std::uint64_t closeAfter = 1;
};

enum class Transition { none, open, close };

struct AlertState {
  bool open = false;
  std::uint64_t run = 0;  // verdicts in a row against the state: outs while closed, ins while open
};

// Takes one verdict; a reading without one (none) leaves the state as it is.
Transition alertStep(AlertState& state, Verdict verdict, const AlertRule& rule);

// What the run keeps of a key for its verdicts and the order of its times.
struct KeyVerdict {
  std::uint64_t readings = 0;  // taken, held at UINT64_MAX
  AlertState alert;
  bool timed = false;           // whether a time was taken
  stream::Number lastTime = 0;  // the latest time taken, in nanoseconds, when timed
};

// A key restored from a state: its readings before are unknown, so it is
// taken as past any learning.
inline KeyVerdict restoredVerdict() {
  KeyVerdict made;
  made.readings = UINT64_MAX;
  return made;
}

// The verdict of a key's reading, after the readings it learns from first:
// none for its first learning readings. Counts the reading.
Verdict learntVerdict(KeyVerdict& key, Verdict verdict, std::uint64_t learning);

// Whether a reading at time (nanoseconds) is older than the key's latest;
// if not, the time is taken as the latest.
bool olderThanLast(KeyVerdict& key, stream::Number time);

// The alert line "[KEY ]open SEVERITY[REST]\n" or "[KEY ]close -[REST]\n".
void formatAlert(std::string& line, std::string_view key, Transition transition,
                 std::uint64_t hundredths, std::string_view rest);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_VERDICT_H_
