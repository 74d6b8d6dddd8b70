// The exit statuses of the programs, in one place: every main returns one of
// these, and the manual pages list the same numbers.
#ifndef STREAM_EXIT_STATUS_H_
#define STREAM_EXIT_STATUS_H_

namespace stream {

// The run ended as asked: the end of input, or --help and --version written.
constexpr int kExitSuccess = 0;
// A failure while running: a read or write error, a partner program that
// failed, a report that could not be written.
constexpr int kExitFailure = 1;
// A bad command line, or a program, stream or value it names that cannot be
// used; nothing was run.
constexpr int kExitUsage = 2;
// The program to run was found but cannot be started (as a shell says).
constexpr int kExitCannotRun = 126;
// The program to run was not found (as a shell says).
constexpr int kExitNotFound = 127;

}  // namespace stream

#endif  // STREAM_EXIT_STATUS_H_
