/*
 * Lifts the process's soft descriptor limit to its hard one, remembers the limits found before
 * that, and turns the limit in force into a number of children. The remembered limits are the one
 * piece of shared state, guarded by a mutex. The child count asks the kernel afresh, so it holds
 * whether or not the limit was raised first.
 */
#include "process/open_file_limit.h"

#include <dirent.h>
#include <errno.h>

#include <algorithm>
#include <mutex>

namespace process {
namespace {

std::mutex limitLock;
std::optional<rlimit> given;  // under limitLock

// The descriptors open now; the soft limit when they cannot be counted.
std::size_t openDescriptors(rlim_t soft) {
  DIR* folder = opendir("/proc/self/fd");
  // A soft limit up to 1024 then counts as fully used, which leaves childrenWithinLimit its
  // minimum of 1.
  if (folder == nullptr) return static_cast<std::size_t>(std::min<rlim_t>(soft, 1024));
  std::size_t count = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;  // the folder's own descriptor counts too
  }
  closedir(folder);
  return count;
}

}  // namespace

int raiseOpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return errno;
  if (files.rlim_cur == files.rlim_max) return 0;
  rlimit raised = files;
  raised.rlim_cur = files.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &raised) != 0) return errno;
  const std::lock_guard<std::mutex> lock(limitLock);
  // A later raise must not replace the limits first found.
  if (!given.has_value()) given = files;
  return 0;
}

std::optional<rlimit> limitForChildren() {
  const std::lock_guard<std::mutex> lock(limitLock);
  return given;
}

std::size_t childrenWithinLimit(std::size_t wanted) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return wanted;
  const std::size_t open = openDescriptors(files.rlim_cur);
  const std::size_t soft = static_cast<std::size_t>(std::min<rlim_t>(files.rlim_cur, SIZE_MAX));
  const std::size_t used = open + kSpareDescriptors;
  // The comparison keeps the unsigned subtraction from wrapping. Soft 100 with 10 open: used 26,
  // room 74 / 8 = 9.
  const std::size_t room = soft > used ? (soft - used) / kDescriptorsPerChild : 0;
  return std::max<std::size_t>(1, std::min(wanted, room));
}

}  // namespace process
