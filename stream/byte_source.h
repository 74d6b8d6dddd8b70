// ByteSource: where the line reader gets its bytes. Standard input by
// default; tests hand in their own to feed chunks, "would block" and errors.
#ifndef STREAM_BYTE_SOURCE_H_
#define STREAM_BYTE_SOURCE_H_

#include <sys/types.h>

#include <cstddef>

namespace stream {

struct ByteSource {
  // As read(2): the count of bytes read, 0 at end of input, or -1 with errno
  // set. EINTR is retried and EAGAIN waited out by the reader.
  ssize_t (*read)(void* context, char* buffer, std::size_t capacity);
  // Blocks until a read may go on without EAGAIN: 0, or an errno value.
  int (*wait)(void* context);
  void* context;
};

// Standard input, file descriptor 0; waiting is a poll for input.
ByteSource standardInput();

}  // namespace stream

#endif  // STREAM_BYTE_SOURCE_H_
