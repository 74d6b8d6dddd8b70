// Helpers shared by the tests that start processes.
#ifndef BANDSCORE_TEST_SUPPORT_H_
#define BANDSCORE_TEST_SUPPORT_H_

#include <dirent.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace bandscore {

inline std::string fake(const std::string& name) {
  return std::string(BANDSCORE_TESTDATA) + "/" + name;
}

// The count of open file descriptors of this process.
inline int openFdCount() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int count = 0;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

// True when this process has no child left, running or unreaped.
inline bool noChildLeft() {
  return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

// For the steps that are meant to time out, and for those that are not (long
// enough for a loaded machine: a proper step ends long before it).
constexpr auto kShortTimeout = std::chrono::milliseconds(200);
constexpr auto kLongTimeout = std::chrono::seconds(5);

}  // namespace bandscore

#endif  // BANDSCORE_TEST_SUPPORT_H_
