// endBySignal: ends the process by a signal as its default action would
// have, for a program that caught the signal (or turned it into an error)
// and has done what it does before ending: the action set back to the
// default, the signal unblocked in the calling thread, raised.
#ifndef STREAM_SIGNAL_END_H_
#define STREAM_SIGNAL_END_H_

namespace stream {

// Async-signal-safe: a handler may call it. Returns only when the signal's
// default action does not end the process (SIGCHLD, SIGURG, SIGWINCH) or
// the number is not a signal's; the caller then ends the process its own way.
void endBySignal(int signalNumber);

}  // namespace stream

#endif  // STREAM_SIGNAL_END_H_
