// Helpers for the tests that start processes: what is left behind.
#ifndef PROCESS_TESTING_H_
#define PROCESS_TESTING_H_

#include <dirent.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace process {
namespace testing {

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

// The state letter of process pid from /proc (R, S, Z, ...); 0 when it is
// gone.
inline char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // pid (comm) state ...; comm may hold blanks and parentheses.
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  char state = 0;
  rest >> state;
  return state;
}

// True while pid runs (a zombie waiting for its reaper has ended).
inline bool isAlive(pid_t pid) {
  const char state = processState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

// The processes of a process group that have not ended.
inline int liveMembers(pid_t group) {
  DIR* folder = opendir("/proc");
  if (folder == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    long parent = 0;
    long processGroup = 0;
    if (rest >> state >> parent >> processGroup && processGroup == group && state != 'Z') ++count;
  }
  closedir(folder);
  return count;
}

// Waits up to ten seconds for done() to hold; true when it did.
template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    usleep(1000);
  }
  return done();
}

}  // namespace testing
}  // namespace process

#endif  // PROCESS_TESTING_H_
