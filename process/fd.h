// Fd: a file descriptor that is closed when its owner goes; Pipe: the two
// ends of a pipe, both close-on-exec.
#ifndef PROCESS_FD_H_
#define PROCESS_FD_H_

namespace process {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Gives the descriptor up without closing it; -1 when none was held.
  int release();

  // Closes the descriptor held, if any, and holds fd instead.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd readEnd;
  Fd writeEnd;
};

// Opens a pipe whose ends are close-on-exec. 0, or the errno value.
int makePipe(Pipe& ends);

// Sets O_NONBLOCK on fd. 0, or the errno value.
int setNonBlocking(int fd);

}  // namespace process

#endif  // PROCESS_FD_H_
