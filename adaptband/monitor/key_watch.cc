/*
 * Keeps each watched key as a node in one of two recency lists, with a single index of iterators
 * into both. Moving a node by splice leaves its iterator valid, so the index changes only when a
 * key is added or forgotten.
 */
#include "adaptband/monitor/key_watch.h"

#include <algorithm>

namespace adaptband {

SeriesName WatchedKey::name() const {
  SeriesName name;
  const std::string_view all(key);
  if (seriesEnd == std::string::npos) {
    name.key = all;
    return name;
  }
  name.measurement = all.substr(0, measurementEnd);
  if (measurementEnd < seriesEnd) {
    name.tags = all.substr(measurementEnd + 1, seriesEnd - measurementEnd - 1);
  }
  name.field = all.substr(seriesEnd + 1);
  return name;
}

WatchedKey& KeyWatch::see(const SeriesName& name, stream::Number nanoseconds) {
  std::string key = tableKey(name);
  const auto found = index_.find(key);
  Keys::iterator at;
  if (found != index_.end()) {
    at = found->second;
    // The quiet flag tells which list holds the node, so it is cleared only after this splice.
    live_.splice(live_.begin(), at->quiet ? quiet_ : live_, at);
  } else {
    WatchedKey made;
    made.key = key;
    if (!name.field.empty()) {
      made.measurementEnd = name.measurement.size();
      // For cpu, host=a and idle, measurementEnd is 3 and seriesEnd 3 + 1 + 6 = 10; without tags
      // both are 3, and name() leaves the tags empty.
      made.seriesEnd = name.measurement.size() + (name.tags.empty() ? 0 : 1 + name.tags.size());
    }
    live_.push_front(std::move(made));
    at = live_.begin();
    index_.emplace(std::move(key), at);
    forgetBeyondLimit();
  }
  at->quiet = false;
  at->lastSeen = nanoseconds;
  return *at;
}

void KeyWatch::forgetBeyondLimit() {
  while (index_.size() > maxKeys_) {
    Keys& from = quiet_.empty() ? live_ : quiet_;
    // The index goes first: the key it is erased by lives in the node that pop_back destroys.
    index_.erase(from.back().key);
    from.pop_back();
  }
}

std::vector<const WatchedKey*> KeyWatch::sorted() const {
  std::vector<const WatchedKey*> keys;
  keys.reserve(index_.size());
  for (const WatchedKey& key : live_) keys.push_back(&key);
  for (const WatchedKey& key : quiet_) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(),
            [](const WatchedKey* a, const WatchedKey* b) { return a->key < b->key; });
  return keys;
}

}  // namespace adaptband
