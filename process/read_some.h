// readSome: one read from a descriptor into a string, as the waits on
// children take it.
#ifndef PROCESS_READ_SOME_H_
#define PROCESS_READ_SOME_H_

#include <cstddef>
#include <string>

namespace process {

enum class Read {
  data,    // bytes were appended
  again,   // nothing there yet (a non-blocking descriptor)
  end,     // end of file
  failed,  // errno tells why
};

// Reads once, up to most bytes, from fd (EINTR retried) and appends them
// to text.
Read readSome(int fd, std::string& text, std::size_t most = 4096);

}  // namespace process

#endif  // PROCESS_READ_SOME_H_
