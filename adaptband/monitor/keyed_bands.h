// KeyedBands: a Series for each key of a keyed stream, found by a hash table
// with open addressing (linear probing, deletion by shifting back), so that
// a line costs one lookup however many keys there are. The hash is SipHash
// under a secret drawn when the table is made: keys that all fall on one
// run of slots cannot be worked out ahead from the program alone. At most maxKeys are
// kept: a new key beyond them takes the place of the least recently seen
// one, which is forgotten (and counted). The series live in chunks of 2 MiB
// that never move (asked for as huge pages, so that a large table costs few
// page faults), each series made when its key comes; beside them, for each
// key, its bytes, its place in the order of recency (a list linked by
// index) and its hash.
//
// Over many keys each key's series is cold in the cache when its turn
// comes: prefetch(key), called while the line before is worked, asks memory
// for the key's series ahead of seriesOf(key), so that the two overlap.
#ifndef ADAPTBAND_MONITOR_KEYED_BANDS_H_
#define ADAPTBAND_MONITOR_KEYED_BANDS_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adaptband/monitor/series.h"
#include "adaptband/monitor/sip_hash.h"
#include "adaptband/monitor/verdict.h"

namespace adaptband {

class KeyedBands {
 public:
  // Each new key starts from fresh; keys are hashed under secret.
  KeyedBands(const Series& fresh, std::size_t maxKeys, const SipKey& secret = drawnSipKey());

  // The series of key, new from fresh if the key is not kept (forgetting
  // the least recently seen key when maxKeys are kept); it becomes the most
  // recently seen. seen, kept beside the key, is a caller's mark of when
  // (a threaded run puts the line's number there, to merge its tables'
  // orders of recency when it saves them as one).
  Series& seriesOf(std::string_view key, std::uint64_t seen = 0);

  // Asks memory ahead for what seriesOf(key) will touch: the entry and the
  // series of the key's slot (found by its hash, without waiting for the
  // key's bytes: the slot should be in the cache by prefetchSlot). Changes
  // nothing; a key not kept costs only a look at the slots.
  void prefetch(std::string_view key) const;

  // The first step of prefetch, a line earlier still: asks memory for the
  // slot where the lookup of key starts, so that prefetch(key) then finds
  // it at once (the slots are met at random: each lookup of a cold key
  // misses there first).
  void prefetchSlot(std::string_view key) const;

  // Sets the series of key (as seriesOf, then a copy): loading a saved
  // state, oldest first, rebuilds the order of recency.
  // The bytes are copied whole, padding too, so that a state saved again
  // is the same bytes. False, and nothing changed, when the key is kept
  // already (a state holds each key once).
  bool restore(std::string_view key, const Series& series, std::uint64_t seen = 0) {
    if (find(key, tagOf(key)) != kNone) return false;
    std::memcpy(static_cast<void*>(&seriesOf(key, seen)), &series, sizeof series);
    entry(newest_).verdict = restoredVerdict();
    return true;
  }

  // What the run keeps of the key last given by seriesOf or restore for
  // its verdicts (verdict.h): fresh for a new key, never saved.
  KeyVerdict& verdictOfNewest() { return entry(newest_).verdict; }

  std::size_t size() const { return entries_.size(); }
  // Whether prefetching pays: beyond a few hundred keys (a MiB of series)
  // a key's series no longer stays in the cache from one of its lines to
  // the next; below, a prefetch would cost and find everything there.
  bool worthPrefetching() const { return entries_.size() > kCachedKeys; }
  std::uint64_t forgotten() const { return forgotten_; }
  // The most slots a lookup of a kept key passes before its own (0 when
  // each sits where its hash points): what a lookup costs at worst.
  std::size_t longestProbe() const;

  // Calls visit(key, series) for every key, the least recently seen first.
  template <typename Visit>
  void visitOldestFirst(Visit visit) const {
    for (std::uint32_t i = oldest_; i != kNone; i = entry(i).newer) {
      visit(std::string_view(entry(i).key), *seriesAt(i));
    }
  }
  // The same, with each key's mark: visit(key, series, seen).
  template <typename Visit>
  void visitOldestFirstSeen(Visit visit) const {
    for (std::uint32_t i = oldest_; i != kNone; i = entry(i).newer) {
      visit(std::string_view(entry(i).key), *seriesAt(i), entry(i).seen);
    }
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::size_t kCachedKeys = 256;
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 21;
  static constexpr std::size_t kSeriesPerChunk = kChunkBytes / sizeof(Series);

  struct Entry {
    std::string key;
    std::uint32_t older = kNone;
    std::uint32_t newer = kNone;
    std::uint32_t tag = 0;   // the key's hash, cut to 32 bits
    std::uint64_t seen = 0;  // the caller's mark of its last line
    KeyVerdict verdict;
  };
  struct Slot {
    std::uint32_t index = kNone;  // of the entry, or kNone when free
    std::uint32_t tag = 0;
  };
  struct FreeChunk {
    void operator()(Series* chunk) const { std::free(chunk); }
  };

  Entry& entry(std::uint32_t i) { return entries_[i]; }
  const Entry& entry(std::uint32_t i) const { return entries_[i]; }
  Series* seriesAt(std::uint32_t i) const {
    return chunks_[i / kSeriesPerChunk].get() + i % kSeriesPerChunk;
  }

  std::uint32_t tagOf(std::string_view key) const;
  // The index of key's entry, kNone when it is not kept.
  std::uint32_t find(std::string_view key, std::uint32_t tag) const;
  std::uint32_t newEntry(std::string_view key, std::uint32_t tag);
  void addChunk();
  void place(std::uint32_t index);  // into the free slot its tag reaches first
  void eraseSlotOf(std::uint32_t index);
  void grow();
  void unlink(std::uint32_t index);
  void append(std::uint32_t index);  // as the most recently seen

  Series fresh_;
  std::size_t maxKeys_;
  SipKey secret_;
  std::uint64_t forgotten_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<Series, FreeChunk>> chunks_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::uint32_t oldest_ = kNone;
  std::uint32_t newest_ = kNone;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_KEYED_BANDS_H_
