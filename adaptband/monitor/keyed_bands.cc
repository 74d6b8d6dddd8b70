#include "adaptband/monitor/keyed_bands.h"

#include <sys/mman.h>

#include <new>
#include <type_traits>

namespace adaptband {
namespace {

constexpr std::size_t kFirstSlots = 64;

}  // namespace

std::uint32_t KeyedBands::tagOf(std::string_view key) const {
  const std::uint64_t hash = sipHash(secret_, key);
  // The high half folded in, so that the tag loses none of the hash's bits.
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

KeyedBands::KeyedBands(const Series& fresh, std::size_t maxKeys, const SipKey& secret)
    : fresh_(fresh),
      maxKeys_(maxKeys),
      secret_(secret),
      slots_(kFirstSlots),
      mask_(kFirstSlots - 1) {}

std::size_t KeyedBands::longestProbe() const {
  std::size_t longest = 0;
  for (std::size_t at = 0; at < slots_.size(); ++at) {
    if (slots_[at].index == kNone) continue;
    const std::size_t passed = (at - (slots_[at].tag & mask_)) & mask_;
    if (passed > longest) longest = passed;
  }
  return longest;
}

static_assert(std::is_trivially_destructible_v<Series>,
              "the series in a chunk are freed with it, never destroyed one by one");

std::uint32_t KeyedBands::find(std::string_view key, std::uint32_t tag) const {
  for (std::size_t at = tag & mask_; slots_[at].index != kNone; at = (at + 1) & mask_) {
    if (slots_[at].tag == tag && entry(slots_[at].index).key == key) return slots_[at].index;
  }
  return kNone;
}

Series& KeyedBands::seriesOf(std::string_view key, std::uint64_t seen) {
  const std::uint32_t tag = tagOf(key);
  const std::uint32_t found = find(key, tag);
  if (found != kNone) {
    entry(found).seen = seen;
    if (found != newest_) {
      unlink(found);
      append(found);
    }
    return *seriesAt(found);
  }
  const std::uint32_t index = newEntry(key, tag);
  entry(index).seen = seen;
  place(index);
  append(index);
  return *seriesAt(index);
}

void KeyedBands::prefetch(std::string_view key) const {
  // The first slot of the key's hash, its key unchecked: checking would wait
  // for the entry and the key's bytes, and a wrong guess costs only a hint.
  const std::uint32_t tag = tagOf(key);
  for (std::size_t at = tag & mask_; slots_[at].index != kNone; at = (at + 1) & mask_) {
    if (slots_[at].tag != tag) continue;
    prefetchLine(&entry(slots_[at].index));
    adaptband::prefetch(*seriesAt(slots_[at].index));
    return;
  }
}

void KeyedBands::prefetchSlot(std::string_view key) const {
  prefetchLine(&slots_[tagOf(key) & mask_]);
}

std::uint32_t KeyedBands::newEntry(std::string_view key, std::uint32_t tag) {
  std::uint32_t index = 0;
  if (entries_.size() == maxKeys_) {
    // The least recently seen key gives its entry to the new one.
    index = oldest_;
    eraseSlotOf(index);
    unlink(index);
    ++forgotten_;
    *seriesAt(index) = fresh_;
  } else {
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    index = static_cast<std::uint32_t>(entries_.size());
    if (index % kSeriesPerChunk == 0) addChunk();
    entries_.emplace_back();
    new (seriesAt(index)) Series(fresh_);  // the chunk's memory, first touched here
  }
  Entry& made = entry(index);
  made.key.assign(key.data(), key.size());
  made.tag = tag;
  made.verdict = KeyVerdict{};
  return index;
}

void KeyedBands::addChunk() {
  void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (chunk == nullptr) throw std::bad_alloc();
  // Huge pages where the system gives them on request; without, the chunk
  // is the same, in small pages.
  (void)madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
  chunks_.emplace_back(static_cast<Series*>(chunk));
}

void KeyedBands::place(std::uint32_t index) {
  const std::uint32_t tag = entry(index).tag;
  std::size_t at = tag & mask_;
  while (slots_[at].index != kNone) at = (at + 1) & mask_;
  slots_[at] = Slot{index, tag};
}

void KeyedBands::eraseSlotOf(std::uint32_t index) {
  std::size_t hole = entry(index).tag & mask_;
  while (slots_[hole].index != index) hole = (hole + 1) & mask_;
  // Each later slot of the run moves back into the hole unless its home
  // lies after the hole (cyclically), where a lookup would not pass it.
  for (std::size_t at = (hole + 1) & mask_; slots_[at].index != kNone; at = (at + 1) & mask_) {
    const std::size_t home = slots_[at].tag & mask_;
    if (((at - home) & mask_) >= ((at - hole) & mask_)) {
      slots_[hole] = slots_[at];
      hole = at;
    }
  }
  slots_[hole] = Slot{};
}

void KeyedBands::grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index != kNone) place(slot.index);
  }
}

void KeyedBands::unlink(std::uint32_t index) {
  Entry& e = entry(index);
  if (e.older != kNone) entry(e.older).newer = e.newer;
  if (e.newer != kNone) entry(e.newer).older = e.older;
  if (oldest_ == index) oldest_ = e.newer;
  if (newest_ == index) newest_ = e.older;
  e.older = kNone;
  e.newer = kNone;
}

void KeyedBands::append(std::uint32_t index) {
  Entry& e = entry(index);
  e.older = newest_;
  e.newer = kNone;
  if (newest_ != kNone) entry(newest_).newer = index;
  newest_ = index;
  if (oldest_ == kNone) oldest_ = index;
}

}  // namespace adaptband
