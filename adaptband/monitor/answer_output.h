// AnswerOutput: adaptband's answers on their way to standard output. An
// answer is held while more lines are taken, and all that is held is
// written, in whole lines:
// - before each read of the input (the sink's reader asks for it through
//   flushingSource), unless the input is a regular file and the run keeps
//   no state: a partner that waits for each answer before it sends the
//   next line gets it, a stream that comes faster gets one write for many
//   answers, and a periodic save (made only while the input or the output
//   is waited for) never comes with answers held;
// - before a line is taken whose answer could bring the held bytes beyond
//   the hold limit (PIPE_BUF where the output can block, so that a pipe
//   takes each write whole; 64 KiB for a file);
// - at the end of the run, and before a line goes to standard error.
// Where the output can block and the run keeps a state, room is waited for
// before the first line of each write is taken, with nothing held: a pipe
// with room for PIPE_BUF bytes takes the next write without blocking, so
// that every line taken has its answer written (or is still held), and a
// state saved in between holds exactly the lines answered.
#ifndef ADAPTBAND_MONITOR_ANSWER_OUTPUT_H_
#define ADAPTBAND_MONITOR_ANSWER_OUTPUT_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "stream/byte_source.h"

namespace adaptband {

// Where the answers go: standard output, or a test's recorder.
struct OutputSink {
  // As write(2): the count of bytes written, or -1 with errno set.
  ssize_t (*write)(void* context, const char* data, std::size_t size);
  // Waits until a write may go on: 0, or an errno value that ends the
  // output (EPIPE: the reader is gone; ECANCELED: the wait was given up).
  // holding: answers are held, so the state must not be saved meanwhile.
  int (*waitForRoom)(void* context, bool holding);
  void* context;
};

// Standard output: writes as write(2), waits by poll.
OutputSink standardOutput();

struct OutputSettings {
  std::size_t holdLimit;  // bytes held at most, unless one answer is longer
  bool flushBeforeRead;   // the input can block: write before each read
  bool waitBeforeTaking;  // wait for room before the first line of a write
};

// The settings for standard input and output as they are (a regular file
// never blocks; a pipe, a socket or a terminal can), with writing before
// every read and waiting before taking when the run keeps a state.
OutputSettings settingsForStandardStreams(bool keepsState);

// The hold limit where the output can block, and where it cannot.
constexpr std::size_t kPipeHoldLimit = 4096;  // PIPE_BUF on Linux: written whole
constexpr std::size_t kFileHoldLimit = 65536;

class AnswerOutput {
 public:
  AnswerOutput(const OutputSink& sink, const OutputSettings& settings);

  // Before a line whose answer is at most bound bytes is taken: writes what
  // is held if the answer could bring it beyond the limit, and waits for
  // room when nothing is held (if the settings say so). False when the
  // output has ended: the line must not be taken.
  bool roomFor(std::size_t bound);

  // Holds an answer line (roomFor said there was room).
  void hold(std::string_view answer) { held_.append(answer.data(), answer.size()); }

  // Writes all that is held. A write that fails is dropped, as every program
  // of the line protocol does, except when the output has ended (the reader
  // gone, or the wait given up): false then, and nothing more is written.
  bool flush();

  // Whether the output has ended.
  bool ended() const { return ended_; }

  // The bytes held, for tests.
  std::size_t heldBytes() const { return held_.size(); }

  // source, with everything held written before each read when the
  // settings say so. The output must outlive the source.
  stream::ByteSource flushingSource(const stream::ByteSource& source);

 private:
  static ssize_t readAfterFlush(void* context, char* buffer, std::size_t capacity);
  static int waitInner(void* context);

  OutputSink sink_;
  OutputSettings settings_;
  stream::ByteSource inner_{};
  std::string held_;
  bool ended_ = false;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_ANSWER_OUTPUT_H_
