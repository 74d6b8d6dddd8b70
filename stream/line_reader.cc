/*
 * Cuts the bytes of a ByteSource into lines held in one growing buffer. The unread bytes lie from
 * begin_ to endOfData_, and those before scanned_ are known to hold no line feed. nextLine
 * searches, and calls fill when no full line is left; fill notes the reason for stopping in
 * pending_, which moves to end_ once the buffered lines are out. Returned views point into the
 * buffer, so a later nextLine call may invalidate them.
 */
#include "stream/line_reader.h"

#include <errno.h>
#include <string.h>

#include <cstring>

namespace stream {
namespace {

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string failureText(const ReadEnd& end) {
  if (end.kind == ReadEnd::Kind::overlongLine) return "LineReader: token too long";
  if (end.kind != ReadEnd::Kind::readFailure) return "";
  const char* description = strerrordesc_np(end.error);
  std::string text = "read /dev/stdin: ";
  if (description == nullptr || *description == '\0')
    return text + "errno " + std::to_string(end.error);
  std::string detail = description;
  // Lowers the first letter without the locale: "Is a directory" becomes "is a directory".
  if (detail[0] >= 'A' && detail[0] <= 'Z') detail[0] = static_cast<char>(detail[0] - 'A' + 'a');
  return text + detail;
}

LineReader::LineReader(const ByteSource& source)
    : source_(source), buffer_(new char[kFirstBufferSize]), size_(kFirstBufferSize) {}

// consumed also covers the line feed: for "12\r\n" length is 3, consumed 4, and the result "12".
std::string_view LineReader::take(std::size_t length, std::size_t consumed) {
  const std::string_view line(buffer_.get() + begin_, length);
  begin_ += consumed;
  scanned_ = begin_;
  return withoutCarriageReturn(line);
}

std::optional<std::string_view> LineReader::nextLine() {
  for (;;) {
    if (end_.kind != ReadEnd::Kind::reading) return std::nullopt;
    const char* data = buffer_.get();
    const void* feed = std::memchr(data + scanned_, '\n', endOfData_ - scanned_);
    if (feed != nullptr) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
      return take(at - begin_, at - begin_ + 1);
    }
    scanned_ = endOfData_;
    if (inputEnded_) {
      // Set before the unterminated rest is handed out, so the following call returns nothing.
      end_ = pending_;
      if (begin_ < endOfData_) {
        const std::size_t rest = endOfData_ - begin_;
        return take(rest, rest);
      }
      return std::nullopt;
    }
    // After an over-long line end_ is set at once, and the next pass returns without handing out
    // its bytes.
    if (!fill()) end_ = pending_;
  }
}

// Looks ahead without reading or consuming; ahead 0 is the line nextLine would give next. A rest
// without a line feed is not reported.
std::optional<std::string_view> LineReader::bufferedLine(std::size_t ahead) const {
  if (end_.kind != ReadEnd::Kind::reading) return std::nullopt;
  const char* data = buffer_.get();
  std::size_t from = begin_;
  for (;;) {
    const void* feed = std::memchr(data + from, '\n', endOfData_ - from);
    if (feed == nullptr) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
    if (ahead == 0) return withoutCarriageReturn(std::string_view(data + from, at - from));
    --ahead;
    from = at + 1;
  }
}

// Makes room and reads once. False when reading must stop at once: the line
// in the buffer is over-long. A failed read or wait ends the input as its end
// does (true): the lines before it still come out, then the failure.
bool LineReader::fill() {
  // Moves the unread bytes to the front, so the buffer grows only when a single unfinished line
  // fills it.
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, endOfData_ - begin_);
    endOfData_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (endOfData_ == size_) {
    // Tests for equality, so doubling from kFirstBufferSize must land exactly on kLastBufferSize.
    if (size_ == kLastBufferSize) {
      pending_ = {ReadEnd::Kind::overlongLine, 0};
      return false;
    }
    std::unique_ptr<char[]> grown(new char[size_ * 2]);
    std::memcpy(grown.get(), buffer_.get(), endOfData_);
    buffer_ = std::move(grown);
    size_ *= 2;
  }
  for (;;) {
    const ssize_t count =
        source_.read(source_.context, buffer_.get() + endOfData_, size_ - endOfData_);
    if (count > 0) {
      endOfData_ += static_cast<std::size_t>(count);
      return true;
    }
    if (count == 0) {
      inputEnded_ = true;
      pending_ = {ReadEnd::Kind::endOfInput, 0};
      return true;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      const int waitError = source_.wait(source_.context);
      // The wait succeeded, so the same read is tried again.
      if (waitError == 0) continue;
      inputEnded_ = true;
      pending_ = {ReadEnd::Kind::readFailure, waitError};
      return true;
    }
    inputEnded_ = true;
    pending_ = {ReadEnd::Kind::readFailure, error};
    return true;
  }
}

}  // namespace stream
