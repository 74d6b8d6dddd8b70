// What every program does around its loop: start-up and the end of a run.
#ifndef STREAM_RUN_H_
#define STREAM_RUN_H_

#include "stream/line_reader.h"

namespace stream {

// Puts the signals in the state the programs promise: a closed output pipe
// (SIGPIPE) and SIGTERM end the process whatever was set at start; SIGINT
// and SIGHUP end it unless they were ignored at start. All four unblocked.
void startUp();

// After the reader has stopped: logs a failure, if any, and returns the exit
// status, 0 for a plain end of input and 1 for a failed reading.
int finishRun(const LineReader& reader);

}  // namespace stream

#endif  // STREAM_RUN_H_
