// Asks to read COUNT bytes from /dev/null into an 8-byte buffer:
//   fortify_probe COUNT
// Built with the project's flags, _FORTIFY_SOURCE makes the read a checked
// call that compares COUNT with the buffer's size and aborts the program when
// COUNT is larger, before anything is read. Without the check the read
// returns 0 at once (/dev/null holds nothing), so no byte is ever written
// beyond the buffer, and the status is 0.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char* end = nullptr;
  errno = 0;
  const unsigned long count = std::strtoul(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || errno != 0) return 2;
  int input = -1;
  do {
    input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  } while (input < 0 && errno == EINTR);
  if (input < 0) return 1;
  char buffer[8];
  ssize_t got = -1;
  do {
    got = read(input, buffer, count);
  } while (got < 0 && errno == EINTR);
  (void)close(input);
  return got == 0 ? 0 : 1;
}
