/*
 * Provides standard input as a ByteSource, passing on read results unchanged.
 */
#include "stream/byte_source.h"

#include <poll.h>
#include <unistd.h>

#include "stream/write_all.h"

namespace stream {
namespace {

ssize_t readStandardInput(void* /*context*/, char* buffer, std::size_t capacity) {
  return read(STDIN_FILENO, buffer, capacity);
}

int waitStandardInput(void* /*context*/) { return waitFor(STDIN_FILENO, POLLIN); }

}  // namespace

// The context is null because both callbacks use the fixed descriptor.
ByteSource standardInput() { return {readStandardInput, waitStandardInput, nullptr}; }

}  // namespace stream
