// HandOff: a ring of slots that one thread fills and one other thread
// empties, in order. The filler writes a slot (next, push) and makes the
// slots pushed so far visible with publish, one store for many slots; the
// emptier sees them with ready or waits for them with wait (a short spin,
// then asleep on a condition variable that publish signals when the
// emptier sleeps), reads front and pops it.
//
// The ring keeps no count of free slots: the caller never has more than
// capacity slots pushed and not yet popped, and does not fill a slot again
// before it knows (through another hand-off, in the other direction) that
// the emptier is done with it. A threaded run knows it from each answer
// that comes back.
//
// publish stores the end with release and wait loads it with acquire, so
// everything the filler wrote before publish (the slots, and whatever else
// it wrote, such as a table of keys) is seen by the emptier after it sees
// the slots.
#ifndef ADAPTBAND_MONITOR_HAND_OFF_H_
#define ADAPTBAND_MONITOR_HAND_OFF_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace adaptband {

// The checks of the end a waiting emptier makes before it sleeps.
constexpr int kHandOffSpins = 4000;

template <typename Slot>
class HandOff {
 public:
  // capacity: a power of two.
  explicit HandOff(std::size_t capacity) : slots_(capacity), mask_(capacity - 1) {}

  // The filler's side.
  Slot& next() { return slots_[pushed_ & mask_]; }
  void push() { ++pushed_; }
  std::uint64_t unpublished() const { return pushed_ - published_; }
  void publish() {
    if (pushed_ == published_) return;
    published_ = pushed_;
    end_.store(pushed_, std::memory_order_seq_cst);
    // seq_cst on both sides: either the emptier sees the new end before it
    // sleeps, or this sees it asleep and wakes it.
    if (sleeping_.load(std::memory_order_seq_cst)) {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_.notify_one();
    }
  }

  // The emptier's side.
  bool ready() {
    if (popped_ != seen_) return true;
    seen_ = end_.load(std::memory_order_acquire);
    return popped_ != seen_;
  }
  // The slot ahead places after front, when published and seen (nullptr
  // otherwise): a look-ahead, without waiting.
  Slot* ahead(std::size_t places) {
    return popped_ + places < seen_ ? &slots_[(popped_ + places) & mask_] : nullptr;
  }
  void wait() {
    for (int spin = 0; spin < kHandOffSpins; ++spin) {
      if (ready()) return;
      pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleeping_.store(true, std::memory_order_seq_cst);
    woken_.wait(lock, [this] {
      seen_ = end_.load(std::memory_order_seq_cst);
      return popped_ != seen_;
    });
    sleeping_.store(false, std::memory_order_relaxed);
  }
  Slot& front() { return slots_[popped_ & mask_]; }
  void pop() { ++popped_; }

 private:
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::vector<Slot> slots_;
  std::size_t mask_;
  // The filler's own counts.
  std::uint64_t pushed_ = 0;
  std::uint64_t published_ = 0;
  // The emptier's own counts: popped, and the end last seen.
  alignas(64) std::uint64_t popped_ = 0;
  std::uint64_t seen_ = 0;
  alignas(64) std::atomic<std::uint64_t> end_{0};
  std::atomic<bool> sleeping_{false};
  std::mutex mutex_;
  std::condition_variable woken_;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_HAND_OFF_H_
