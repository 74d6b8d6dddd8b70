// LineReader: splits a byte stream into lines of at most 65535 bytes.
#ifndef STREAM_LINE_READER_H_
#define STREAM_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "stream/byte_source.h"

namespace stream {

constexpr std::size_t kLineLimit = 65535;
constexpr std::size_t kFirstBufferSize = 4096;
constexpr std::size_t kLastBufferSize = kLineLimit + 1;

// Why reading stopped.
struct ReadEnd {
  enum class Kind { reading, endOfInput, overlongLine, readFailure };
  Kind kind = Kind::reading;
  int error = 0;  // the errno value of a read failure

  bool failed() const { return kind == Kind::overlongLine || kind == Kind::readFailure; }
};

// The text of a failure for the log: "LineReader: token too long", or
// "read /dev/stdin: " and the system's description of the error.
std::string failureText(const ReadEnd& end);

class LineReader {
 public:
  explicit LineReader(const ByteSource& source = standardInput());

  // The next line, without its line feed and one trailing carriage return;
  // valid until the next call. Nothing once reading has stopped.
  std::optional<std::string_view> nextLine();

  // A look-ahead: the line `ahead` lines after the one nextLine returns next
  // (0: that line itself), when it is already whole in the buffer; nothing
  // otherwise. Never reads, changes nothing, and leaves the line nextLine
  // gave valid; what it gives is valid until the next call of nextLine.
  std::optional<std::string_view> bufferedLine(std::size_t ahead) const;

  // Why reading stopped; Kind::reading while it goes on.
  const ReadEnd& readEnd() const { return end_; }

  std::size_t bufferSize() const { return size_; }

 private:
  bool fill();
  std::string_view take(std::size_t length, std::size_t consumed);

  ByteSource source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;     // capacity of buffer_
  std::size_t begin_ = 0;    // first byte not yet yielded
  std::size_t scanned_ = 0;  // bytes before it known to hold no line feed
  std::size_t endOfData_ = 0;
  bool inputEnded_ = false;  // end of input or a read failure was seen
  ReadEnd end_;
  ReadEnd pending_;  // how reading stops once the buffered lines are out
};

}  // namespace stream

#endif  // STREAM_LINE_READER_H_
