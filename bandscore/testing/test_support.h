// Helpers shared by the tests that start processes.
#ifndef BANDSCORE_TESTING_TEST_SUPPORT_H_
#define BANDSCORE_TESTING_TEST_SUPPORT_H_

#include <dirent.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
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
inline bool noChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// The processes of a process group that have not ended (zombies waiting for
// their reaper count as ended).
inline int liveMembers(pid_t group) {
  DIR* folder = opendir("/proc");
  if (folder == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...; comm may hold blanks and parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    long parent = 0;
    long processGroup = 0;
    if (rest >> state >> parent >> processGroup && processGroup == group && state != 'Z') ++count;
  }
  closedir(folder);
  return count;
}

// For the steps that are meant to time out, and for those that are not (long
// enough for a loaded machine: a proper step ends long before it).
constexpr auto kShortTimeout = std::chrono::milliseconds(200);
constexpr auto kLongTimeout = std::chrono::seconds(5);

}  // namespace bandscore

#endif  // BANDSCORE_TESTING_TEST_SUPPORT_H_
