/*
 * Gets an exclusive flock on a lock file beside the state file without waiting, and only then asks
 * checkSavable about the state path. The descriptor is kept in fd_ once locked; on earlier
 * failures the new one is closed.
 */
#include "adaptband/monitor/state_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "adaptband/monitor/state_file.h"

namespace adaptband {

StateLock::~StateLock() {
  if (fd_ >= 0) (void)::close(fd_);  // the lock goes with the descriptor
}

std::string StateLock::take(const std::string& path) {
  const std::string lock = path + ".lock";
  int fd = -1;
  // O_CLOEXEC keeps an exec'd program from inheriting the descriptor, and with it the lock.
  do fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP)
      return "cannot lock the state file " + path + ": " + lock + " is a symbolic link";
    return "cannot lock the state file " + path + ": cannot open " + lock + ": " +
           std::strerror(error);
  }
  struct stat status {};
  const int statResult = ::fstat(fd, &status);
  // Saved now, since close may overwrite errno.
  const int statError = errno;
  if (statResult != 0 || !S_ISREG(status.st_mode)) {
    (void)::close(fd);
    return "cannot lock the state file " + path + ": " +
           (statResult != 0 ? std::string(std::strerror(statError))
                            : lock + " is not a regular file");
  }
  int locked = -1;
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    (void)::close(fd);
    if (error == EWOULDBLOCK) {
      return "state file " + path + " is in use by another process (which holds " + lock + ")";
    }
    return "cannot lock the state file " + path + ": " + std::strerror(error);
  }
  // An older lock is dropped only once the new one is held, so a failed attempt leaves it in
  // place.
  if (fd_ >= 0) (void)::close(fd_);
  fd_ = fd;
  // A fault from here still leaves the lock held in fd_.
  return checkSavable(path);
}

}  // namespace adaptband
