// Helpers shared by the tests that start processes.
#ifndef BANDSCORE_TESTING_TEST_SUPPORT_H_
#define BANDSCORE_TESTING_TEST_SUPPORT_H_

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bandscore/testing/fixtures.h"
#include "process/capture.h"
#include "process/spawn.h"
#include "process/testing.h"

namespace bandscore {

using process::testing::eventually;
using process::testing::liveMembers;
using process::testing::noChildLeft;
using process::testing::openFdCount;

// True when a program of that name is on PATH.
inline bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return !process::searchIn(path != nullptr ? path : "/usr/bin:/bin", name).empty();
}

// Runs a program found on PATH with its argument words (argv[0] first),
// its output and error thrown away; its exit status, or -1 when it did not
// start or did not exit by itself.
inline int runTool(const std::vector<std::string>& argv) {
  process::Command command;
  command.argv = argv;
  command.searchPath = true;
  command.in = process::Stdio::null();
  command.out = process::Stdio::null();
  command.err = process::Stdio::null();
  const process::Finished finished =
      process::runCaptured(command, "", process::Clock::now() + std::chrono::seconds(120));
  if (finished.error != 0 || finished.ending.kind != process::Ending::Kind::exited) return -1;
  return finished.ending.code;
}

// For the steps that are meant to time out, and for those that are not (long
// enough for a loaded machine: a proper step ends long before it).
constexpr auto kShortTimeout = std::chrono::milliseconds(200);
constexpr auto kLongTimeout = std::chrono::seconds(5);

}  // namespace bandscore

#endif  // BANDSCORE_TESTING_TEST_SUPPORT_H_
