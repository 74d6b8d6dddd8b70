#include "adaptband/monitor/hand_off.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace adaptband {
namespace {

// Numbers passed from one thread to another and back, in batches of every
// size and with the credit of the ring used to its end: each arrives once,
// in order, and no wait is left asleep (a lost wake-up hangs the test).
TEST(HandOff, EveryNumberArrivesInOrderBothWays) {
  constexpr std::size_t kCapacity = 64;
  constexpr std::uint64_t kCount = 200000;
  HandOff<std::uint64_t> there(kCapacity);
  HandOff<std::uint64_t> back(kCapacity);
  std::thread echo([&] {
    for (std::uint64_t i = 0; i < kCount; ++i) {
      if (!there.ready()) {
        back.publish();
        there.wait();
      }
      back.next() = there.front() * 2;
      there.pop();
      back.push();
      if (back.unpublished() >= 7) back.publish();
    }
    back.publish();
  });
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t wrong = 0;
  while (received < kCount) {
    // Send while the credit lasts, a batch of a size that varies.
    const std::uint64_t batch = 1 + sent % 97;
    for (std::uint64_t i = 0; i < batch && sent < kCount && sent - received < kCapacity; ++i) {
      there.next() = sent++;
      there.push();
    }
    there.publish();
    if (!back.ready()) back.wait();
    while (back.ready()) {
      wrong += back.front() != 2 * received;
      back.pop();
      ++received;
    }
  }
  echo.join();
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(received, kCount);
}

}  // namespace
}  // namespace adaptband
