// Helpers shared by the tests that start processes.
#ifndef BANDSCORE_TEST_SUPPORT_H_
#define BANDSCORE_TEST_SUPPORT_H_

#include <chrono>
#include <string>

#include "process/testing.h"

namespace bandscore {

using process::testing::eventually;
using process::testing::liveMembers;
using process::testing::noChildLeft;
using process::testing::openFdCount;

inline std::string fake(const std::string& name) {
  return std::string(BANDSCORE_TESTDATA) + "/" + name;
}

// For the steps that are meant to time out, and for those that are not (long
// enough for a loaded machine: a proper step ends long before it).
constexpr auto kShortTimeout = std::chrono::milliseconds(200);
constexpr auto kLongTimeout = std::chrono::seconds(5);

}  // namespace bandscore

#endif  // BANDSCORE_TEST_SUPPORT_H_
