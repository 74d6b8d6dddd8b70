// KeyWatch: what the records of adaptband keep of each key beyond its
// series: the last reading, the band it was checked against and the band
// for the next, the count of outs, when it was last seen and whether it has
// gone quiet. Kept for --prometheus and --stale-after only, in the order of
// recency, at most --max-keys keys (the quiet ones forgotten first, then
// the least recently seen). Not saved with the state: a run starts counting
// anew.
#ifndef ADAPTBAND_MONITOR_KEY_WATCH_H_
#define ADAPTBAND_MONITOR_KEY_WATCH_H_

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "adaptband/monitor/record_format.h"
#include "stream/band.h"
#include "stream/number.h"

namespace adaptband {

struct WatchedKey {
  std::string key;                                 // the table's key (see tableKey)
  std::size_t seriesEnd = std::string::npos;       // a line-protocol name: its blank
  std::size_t measurementEnd = std::string::npos;  //   and the end of its measurement
  stream::Number reading = 0;
  std::optional<stream::Band> checked;
  stream::Band next;
  std::uint64_t outs = 0;
  stream::Number lastSeen = 0;  // nanoseconds
  bool quiet = false;           // a stale record was written since it was last seen

  // The name, as views into key.
  SeriesName name() const;
};

class KeyWatch {
 public:
  explicit KeyWatch(std::size_t maxKeys) : maxKeys_(maxKeys) {}

  // The key of this name, seen at a time: made if new, the most recent.
  WatchedKey& see(const SeriesName& name, stream::Number nanoseconds);

  // The keys last seen before cutoff and not yet told,
  // oldest first, each given to report once and then held as quiet.
  template <typename Report>
  void quietSince(stream::Number cutoff, Report report) {
    while (!live_.empty() && live_.back().lastSeen < cutoff) {
      live_.back().quiet = true;
      report(static_cast<const WatchedKey&>(live_.back()));
      quiet_.splice(quiet_.begin(), live_, std::prev(live_.end()));
    }
  }

  // Every key, sorted by its bytes.
  std::vector<const WatchedKey*> sorted() const;

  std::size_t size() const { return index_.size(); }

 private:
  using Keys = std::list<WatchedKey>;
  void forgetBeyondLimit();

  std::size_t maxKeys_;
  Keys live_;   // most recently seen first
  Keys quiet_;  // most recently gone quiet first
  std::unordered_map<std::string, Keys::iterator> index_;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_KEY_WATCH_H_
