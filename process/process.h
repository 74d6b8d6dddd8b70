// The process library: how this project starts programs and talks to them.
// One spawn path, one way to wait, kill and reap; the write loop underneath
// is the frame's (stream/write_all.h). Nothing here throws; failures are
// values (errno values, or result kinds). Deadlines are steady-clock time
// points (process::Deadline, process::Clock); kNoDeadline waits as long as
// it takes.
//
//   Fd, Pipe, makePipe, setNonBlocking        fd.h      owned descriptors
//   Command, Stdio, spawn, searchIn           spawn.h   start a program: argv, no shell;
//       each standard stream a pipe, inherited, /dev/null, a given fd or closed;
//       signals at their defaults and none blocked (or as the command says);
//       its own process group on request; every other descriptor close-on-exec
//   splitCommand                              command_words.h  a command's words, quoted
//       as a shell would, without running one
//   locateCommand, ownFolder, unstartableReason  program_locator.h  a command's program
//       beside the running one or on PATH, and why it cannot be started
//   Ending, reap, awaitEnd, hasEnded, killGroup  reap.h exit status or signal, and
//       rusage; waits with a deadline; SIGKILL to a whole group
//   Child                                     child.h   lockstep talk with one child:
//       start, write (whole buffer, deadline), readLine (bounded, deadline),
//       hasMoreOutput, closeInput, wait (deadline), kill, finish (close input,
//       wait until the deadline, kill the group, reap), errorTail
//   readLine, LineResult                      read_line.h  one line of bounded length from a
//       descriptor by a deadline (what Child::readLine uses)
//   readSome                                  read_some.h  one read into a string
//   OutputTail                                output_tail.h  the last lines of a stream
//   exchange, runCaptured                     capture.h  feed all input, read all output
//   SignalPolicy                              signal_policy.h  SIGPIPE ignored; INT, HUP,
//       TERM kill every live child's group, then end the program by that signal
//   addLiveChild, killLiveChildren            live_children.h  the table the policy uses
//
// A filter that runs a predictor as its child, in lockstep:
//
//   process::SignalPolicy policy;              // in main
//   if (int error = policy.install(); error != 0) ...
//   process::Command command;
//   command.argv = {path};
//   command.ownGroup = true;
//   command.in = process::Stdio::pipe();
//   command.out = process::Stdio::pipe();      // err inherited: passed through
//   process::Child child;
//   if (int error = child.start(command); error != 0) ...
//   child.write("5\n", deadline);              // IoResult
//   child.readLine(deadline, 256);             // LineResult
//   child.hasMoreOutput();                     // a second answer line?
//   child.finish(deadline);                    // Ending: status, signal, rusage
#ifndef PROCESS_PROCESS_H_
#define PROCESS_PROCESS_H_

#include "process/capture.h"
#include "process/child.h"
#include "process/command_words.h"
#include "process/fd.h"
#include "process/live_children.h"
#include "process/output_tail.h"
#include "process/program_locator.h"
#include "process/read_line.h"
#include "process/read_some.h"
#include "process/reap.h"
#include "process/signal_policy.h"
#include "process/spawn.h"

#endif  // PROCESS_PROCESS_H_
