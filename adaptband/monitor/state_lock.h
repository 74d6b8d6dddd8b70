// StateLock: a run's hold on its state file, from before the state is read
// to the end: FILE.lock, beside FILE, locked with flock. A second process
// on the same state is refused at its start instead of writing over the
// first; the kernel drops the lock when the process ends, however it ends.
// The lock is a file of its own because FILE is replaced at each save (a
// lock on it would be on the old file) and may not exist yet; the folder is
// not locked, so that states beside each other run at once. FILE.lock is
// left in place: removing it while another process opens it would let two
// processes each hold a lock on a file of that name.
#ifndef ADAPTBAND_MONITOR_STATE_LOCK_H_
#define ADAPTBAND_MONITOR_STATE_LOCK_H_

#include <string>

namespace adaptband {

class StateLock {
 public:
  StateLock() = default;
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  ~StateLock();

  // Locks the lock of the state file at path (made when it is missing,
  // never through a symbolic link nor on a file that is not regular) and
  // checks that a state can be saved there (checkSavable of state_file.h):
  // "" when the run may go on, else one line.
  std::string take(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_STATE_LOCK_H_
