// The floor: the least a program speaking the line protocol can do. It
// splits standard input into lines and answers each with one line of two
// fields, the line itself twice ("LINE LINE\n", as long as an answer whose
// bounds are near the number), in one write of its own; it parses nothing
// and keeps nothing. The benchmark measures every program against it.
//
// `floor NANOSECONDS` first spends about that long on each line in
// arithmetic that touches no memory (a chain of multiplications, its speed
// timed at start-up), then answers as before: a program with the same input
// and output whose own work is NANOSECONDS a line, and nothing else. Beside
// the plain floor it shows what that much work costs in each table.
#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 65536;
constexpr double kLongestWork = 1e9;  // nanoseconds a line: a second

std::uint64_t stepsALine = 0;  // of the chain, for each line's work
std::uint64_t sink = 1;        // where the chain ends

// Steps of a chain of multiplications, each waiting on the one before.
std::uint64_t chain(std::uint64_t steps, std::uint64_t x) {
  for (std::uint64_t i = 0; i < steps; ++i) {
    x = x * 0x5851f42d4c957f2du + 1;
    asm volatile("" : "+r"(x));  // kept a chain: nothing folds or vectorises it
  }
  return x;
}

// Steps of the chain a nanosecond, the fastest of a few timings (a timing
// that another process interrupted runs slow): about a millisecond in all,
// which the benchmark counts in the floor's time.
double stepsPerNanosecond() {
  constexpr std::uint64_t kSteps = 1u << 16;
  double best = 0;
  std::uint64_t x = 1;
  for (int timing = 0; timing < 8; ++timing) {
    timespec start{};
    timespec end{};
    if (clock_gettime(CLOCK_MONOTONIC, &start) != 0) return 0;
    x = chain(kSteps, x);
    if (clock_gettime(CLOCK_MONOTONIC, &end) != 0) return 0;
    const double nanoseconds = static_cast<double>(end.tv_sec - start.tv_sec) * 1e9 +
                               static_cast<double>(end.tv_nsec - start.tv_nsec);
    if (nanoseconds > 0) best = std::max(best, static_cast<double>(kSteps) / nanoseconds);
  }
  sink = x;  // the chain's end is kept: the timings are not left out
  return best;
}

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

// Writes line twice, a blank between and a line feed after, in one write,
// after the line's work if any.
bool answer(const char* line, std::size_t length) {
  if (stepsALine > 0) sink = chain(stepsALine, sink);
  static char out[2 * kBufferSize + 2];
  std::memcpy(out, line, length);
  out[length] = ' ';
  std::memcpy(out + length + 1, line, length);
  out[2 * length + 1] = '\n';
  return writeAll(out, 2 * length + 2);
}

// The nanoseconds of work a line from the argument, a number from 0 to
// kLongestWork; false for anything else.
bool readWork(const char* text, double& nanoseconds) {
  char* end = nullptr;
  errno = 0;
  nanoseconds = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && nanoseconds >= 0 &&
         nanoseconds <= kLongestWork;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: floor [NANOSECONDS]\n");
    return 2;
  }
  if (argc == 2) {
    double nanoseconds = 0;
    if (!readWork(argv[1], nanoseconds)) {
      std::fprintf(stderr, "floor: not a number of nanoseconds from 0 to 1e9: %s\n", argv[1]);
      return 2;
    }
    // At most 1e9 nanoseconds times 2^16 steps a nanosecond (the timing's
    // steps in its least measurable time): well within 64 bits.
    stepsALine = static_cast<std::uint64_t>(nanoseconds * stepsPerNanosecond() + 0.5);
  }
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
