// The standard streams at start: a program started with descriptor 0, 1 or
// 2 closed would hand that number to the first descriptor it opens (a pipe
// to its child, say) and then read or write it as a standard stream. Opened
// on /dev/null first, a closed standard stream reads as empty and takes
// writes without a trace, and the numbers stay out of reach.
#ifndef PROCESS_STANDARD_STREAMS_H_
#define PROCESS_STANDARD_STREAMS_H_

namespace process {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed; call
// it first in main. 0, or the errno value of the open that failed.
int openClosedStandardStreams();

}  // namespace process

#endif  // PROCESS_STANDARD_STREAMS_H_
