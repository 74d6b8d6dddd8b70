// exchange and runCaptured: a child fed its whole input while its output
// and error are read to their ends, as a test or a batch job runs one.
#ifndef PROCESS_CAPTURE_H_
#define PROCESS_CAPTURE_H_

#include <string>
#include <string_view>

#include "process/reap.h"
#include "process/spawn.h"

namespace process {

struct Captured {
  std::string out;
  std::string err;
  // 0; ETIMEDOUT when the deadline passed first; else the errno value of
  // the read, write or wait that failed. A child that stops reading its
  // input is no failure: the rest of the input is dropped.
  int error = 0;
};

// Writes input to in, closing it once all is written, while reading out
// and err to their ends; in, out and err may each be invalid (nothing to
// do there). All three are closed when it returns. Needs SIGPIPE ignored.
Captured exchange(Fd& in, Fd& out, Fd& err, std::string_view input, Deadline deadline);

struct Finished {
  int error = 0;  // the errno value of a failed start; the rest is empty then
  Captured captured;
  Ending ending;  // killed when the deadline passed first
};

// Starts command, exchanges input for its output and error (the streams
// of kind pipe), and reaps it; kills its group first when the deadline
// passes.
Finished runCaptured(const Command& command, std::string_view input, Deadline deadline);

}  // namespace process

#endif  // PROCESS_CAPTURE_H_
