// Series: what adaptband keeps for one stream of numbers: the rule's state,
// and the band it answered last, which the next number meets for the
// verdict of --check. A plain block of bytes (trivially copyable), so that
// a state file holds it as it is and a table of keys copies it freely.
#ifndef ADAPTBAND_MONITOR_SERIES_H_
#define ADAPTBAND_MONITOR_SERIES_H_

#include <type_traits>

#include "adaptband/monitor/prefetch.h"
#include "adaptband/rule/adaptive_band.h"
#include "stream/band.h"
#include "stream/loaded_bytes.h"
#include "stream/number.h"

namespace adaptband {

static_assert(std::is_trivially_copyable_v<AdaptiveBand>,
              "the state file and the table of keys copy the rule's state as bytes");

struct Series {
  AdaptiveBand predictor;
  stream::Band answered;  // the last band answered, when answeredOnce
  bool answeredOnce = false;
};

static_assert(std::is_trivially_copyable_v<Series>, "a series is copied as bytes");
// A key's state, with its key and its place in the table, within 5 KiB.
static_assert(sizeof(Series) <= kLargestPredictor - 128,
              "a series within 5 KiB with its key's bookkeeping");

// Asks memory ahead for the series, whole (a hint, see prefetch.h): asking
// only for the lines a number reads would first wait for the ring
// positions that say which, and measured no faster.
inline void prefetch(const Series& series) { prefetchBytes(&series, sizeof series); }

// Whether a number fell in the band answered for it: none before the first
// answer of a series.
enum class Verdict { none, in, out };

struct Step {
  stream::Band band;  // the band for the number after y
  Verdict verdict;    // of y against the band answered before
};

// Takes the series' next number.
inline Step takeNumber(Series& series, stream::Number y) {
  const Verdict verdict = !series.answeredOnce        ? Verdict::none
                          : holds(series.answered, y) ? Verdict::in
                                                      : Verdict::out;
  series.answered = nextBand(series.predictor, y);
  series.answeredOnce = true;
  return {series.answered, verdict};
}

// Whether a series filled from bytes (a saved state) is one that takeNumber
// reaches from a fresh series of made (the predictor of the options it is
// loaded under; see isSound of AdaptiveBand): a band answered once the
// predictor has started, not before.
inline bool isSound(const Series& series, const AdaptiveBand& made) {
  return stream::holdsBool(series.answeredOnce) && isSound(series.predictor, made) &&
         series.answeredOnce == series.predictor.started;
}

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_SERIES_H_
