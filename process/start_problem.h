// Why a program file that exists cannot be started, judged by its first
// bytes the way the system judges them at exec: a script whose "#!" line
// names an interpreter that is not there (often a line ending in a
// carriage return), or a file that is neither a script nor a binary. Said
// before a start, or after one that failed with "No such file or
// directory" for a file that is there.
#ifndef PROCESS_START_PROBLEM_H_
#define PROCESS_START_PROBLEM_H_

#include <string>

namespace process {

// "bad interpreter \"NAME\": REASON", "Exec format error", or "" when the
// file looks startable (a binary, a script with an interpreter there, or
// one that cannot be read: a program may be executable without being
// readable, and is not judged then).
std::string startProblem(const std::string& path);

}  // namespace process

#endif  // PROCESS_START_PROBLEM_H_
