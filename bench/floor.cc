// The floor: the least a program speaking the line protocol can do. It
// splits standard input into lines and answers each with one line of two
// fields, the line itself twice ("LINE LINE\n", as long as an answer whose
// bounds are near the number), in one write of its own; it parses nothing
// and keeps nothing. The benchmark measures every program against it.
#include <errno.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 65536;

// Writes size bytes whole, continuing partial writes and retrying EINTR.
bool writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes line twice, a blank between and a line feed after, in one write.
bool answer(const char* line, std::size_t length) {
  static char out[2 * kBufferSize + 2];
  std::memcpy(out, line, length);
  out[length] = ' ';
  std::memcpy(out + length + 1, line, length);
  out[2 * length + 1] = '\n';
  return writeAll(out, 2 * length + 2);
}

}  // namespace

int main() {
  static char buffer[kBufferSize];
  std::size_t held = 0;  // bytes of a line not yet ended, at the start of buffer
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, buffer + held, kBufferSize - held);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return 1;
    if (count == 0) break;
    const char* begin = buffer;
    const char* end = buffer + held + static_cast<std::size_t>(count);
    while (const void* feed = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin))) {
      const char* next = static_cast<const char*>(feed);
      if (!answer(begin, static_cast<std::size_t>(next - begin))) return 1;
      begin = next + 1;
    }
    held = static_cast<std::size_t>(end - begin);
    if (held == kBufferSize) return 1;  // a line longer than the buffer
    std::memmove(buffer, begin, held);
  }
  if (held == 0) return 0;
  return answer(buffer, held) ? 0 : 1;
}
