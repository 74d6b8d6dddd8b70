// Fuzzes LineReader. The fuzzer's bytes are a script of what the reads
// return, one step after another; each step starts with a tag byte, taken
// modulo 6:
//   0 LENGTH BYTES...  a chunk of data, handed out by as many reads as the
//                      reader's free room needs
//   1 BYTE C1 C2 C3    the byte repeated (C1 C2 C3 big-endian) % 140000
//                      times, to reach the line limit; a line feed there
//                      stands for 'x' (a hundred thousand empty lines would
//                      only slow the fuzzer down, and chunks cover them)
//   2                  a read interrupted (EINTR)
//   3                  a read that would block (EAGAIN); the wait succeeds
//   4 E                a read that would block, and the wait fails
//   5 E                a read that fails
// where E picks an error. The end of the script is the end of input. What
// the reader yields, why it stops and how large its buffer grew must match
// a plain split of the data that comes before the first failure.
#include <errno.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "stream/line_reader.h"

namespace {

using stream::ReadEnd;
using Kind = ReadEnd::Kind;

constexpr std::size_t kLongestRun = 140000;
constexpr std::size_t kScriptDataLimit = 200000;  // keeps each run of the fuzzer short
constexpr int kErrors[] = {ECONNRESET, EIO, EISDIR, EBADF, EINVAL, ENOMEM, 4242};

enum class StepKind { data, interrupt, wouldBlock, waitFailure, readFailure };

// A data step is the bytes at data, or, when data is null, the byte fill
// repeated size times.
struct Step {
  StepKind kind;
  const char* data;
  std::size_t size;
  char fill;
  int error;

  void copy(std::size_t from, std::size_t count, char* out) const {
    if (data != nullptr)
      std::memcpy(out, data + from, count);
    else
      std::memset(out, fill, count);
  }
  void appendTo(std::string& text) const {
    if (data != nullptr)
      text.append(data, size);
    else
      text.append(size, fill);
  }
};

void decode(const std::uint8_t* bytes, std::size_t size, std::vector<Step>& steps) {
  steps.clear();
  std::size_t at = 0;
  std::size_t total = 0;
  auto next = [&]() -> unsigned { return at < size ? bytes[at++] : 0u; };
  auto error = [&]() { return kErrors[next() % (sizeof kErrors / sizeof kErrors[0])]; };
  while (at < size && total < kScriptDataLimit) {
    switch (next() % 6) {
      case 0: {
        const std::size_t length = std::min<std::size_t>(next(), size - at);
        steps.push_back({StepKind::data, reinterpret_cast<const char*>(bytes + at), length, 0, 0});
        at += length;
        break;
      }
      case 1: {
        const char byte = static_cast<char>(next());
        const char c = byte == '\n' ? 'x' : byte;
        std::size_t count = next();
        count = count << 8 | next();
        count = (count << 8 | next()) % kLongestRun;
        steps.push_back({StepKind::data, nullptr, count, c, 0});
        break;
      }
      case 2:
        steps.push_back({StepKind::interrupt, nullptr, 0, 0, EINTR});
        break;
      case 3:
        steps.push_back({StepKind::wouldBlock, nullptr, 0, 0, EAGAIN});
        break;
      case 4:
        steps.push_back({StepKind::waitFailure, nullptr, 0, 0, error()});
        break;
      default:
        steps.push_back({StepKind::readFailure, nullptr, 0, 0, error()});
        break;
    }
    total += steps.back().size;
    if (steps.back().size != 0 || steps.back().kind != StepKind::data) continue;
    steps.pop_back();  // an empty chunk would read as the end of input
  }
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "LineReader: %s\n", what);
  std::abort();
}

// Plays the script to the reader and checks that it keeps to the read(2)
// contract: no read after the end or a failure, a wait only after EAGAIN.
struct Source {
  std::vector<Step> steps;
  std::size_t step = 0;
  std::size_t offset = 0;  // into the current data step
  bool stopped = false;
  bool mayWait = false;
  int waitError = 0;

  static ssize_t read(void* context, char* buffer, std::size_t capacity) {
    Source& source = *static_cast<Source*>(context);
    if (source.stopped) fail("read after the end of input or a failure");
    if (capacity == 0) fail("read into no room");
    if (source.step == source.steps.size()) {
      source.stopped = true;
      return 0;
    }
    const Step& current = source.steps[source.step];
    if (current.kind == StepKind::data) {
      const std::size_t count = std::min(capacity, current.size - source.offset);
      current.copy(source.offset, count, buffer);
      source.offset += count;
      if (source.offset == current.size) ++source.step, source.offset = 0;
      return static_cast<ssize_t>(count);
    }
    ++source.step;
    source.mayWait = current.kind == StepKind::wouldBlock || current.kind == StepKind::waitFailure;
    source.waitError = current.kind == StepKind::waitFailure ? current.error : 0;
    source.stopped = current.kind == StepKind::readFailure || current.kind == StepKind::waitFailure;
    errno = source.mayWait ? EAGAIN : current.error;
    return -1;
  }

  static int wait(void* context) {
    Source& source = *static_cast<Source*>(context);
    if (!source.mayWait) fail("wait without a read that would block");
    source.mayWait = false;
    return source.waitError;
  }
};

struct Outcome {
  std::string data;
  std::vector<std::string_view> lines;  // into data
  ReadEnd end;
  std::size_t bufferSize = stream::kFirstBufferSize;
};

// The plain split: the data up to the first failure, cut at every line feed.
void reference(const std::vector<Step>& steps, Outcome& outcome) {
  std::string& data = outcome.data;
  data.clear();
  outcome.lines.clear();
  outcome.bufferSize = stream::kFirstBufferSize;
  outcome.end = {Kind::endOfInput, 0};
  for (const Step& step : steps) {
    if (step.kind == StepKind::data) step.appendTo(data);
    if (step.kind == StepKind::readFailure || step.kind == StepKind::waitFailure) {
      outcome.end = {Kind::readFailure, step.error};
      break;
    }
  }
  std::size_t longest = 0;
  for (std::size_t start = 0; start < data.size();) {
    std::size_t feed = data.find('\n', start);
    if (feed == std::string::npos) feed = data.size();
    std::string_view line(data.data() + start, feed - start);
    longest = std::max(longest, line.size());
    if (line.size() > stream::kLineLimit) {
      outcome.end = {Kind::overlongLine, 0};
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    outcome.lines.push_back(line);
    start = feed + 1;
  }
  // The buffer doubles only when a line fills it.
  while (outcome.bufferSize < stream::kLastBufferSize && longest >= outcome.bufferSize)
    outcome.bufferSize *= 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept from run to run: the fuzzer's speed is in the allocations they save.
  static Source source;
  static Outcome expected;
  source = Source{std::move(source.steps)};
  decode(data, size, source.steps);
  reference(source.steps, expected);

  stream::LineReader reader({Source::read, Source::wait, &source});
  std::size_t count = 0;
  while (const auto line = reader.nextLine()) {
    if (count >= expected.lines.size()) fail("a line more than the plain split");
    if (*line != expected.lines[count]) fail("a line unlike the plain split's");
    ++count;
  }
  const ReadEnd end = reader.readEnd();
  if (count != expected.lines.size()) fail("fewer lines than the plain split");
  if (end.kind != expected.end.kind) fail("stopped for another reason");
  if (end.kind == Kind::readFailure && end.error != expected.end.error)
    fail("stopped with another error");
  if (end.failed() == stream::failureText(end).empty())
    fail("a failure without a text, or a text without one");
  if (reader.bufferSize() != expected.bufferSize)
    fail("the buffer grew otherwise than the longest line asks");
  if (reader.nextLine().has_value() || reader.readEnd().kind != end.kind)
    fail("a stopped reader went on");
  return 0;
}
