// The limit on open descriptors, for a program that runs many children side
// by side. raiseOpenFileLimit lifts the soft limit to the hard one at start
// (the children still get the soft limit the program was given: spawn puts
// it back for them); childrenWithinLimit says how many children may run at
// once without a start failing for want of descriptors.
#ifndef PROCESS_OPEN_FILE_LIMIT_H_
#define PROCESS_OPEN_FILE_LIMIT_H_

#include <sys/resource.h>

#include <cstddef>
#include <optional>

namespace process {

// The descriptors one child of spawn holds in this process at most: during
// its start, both ends of its three pipes and of the pipe that reports a
// failed exec (8), and then three pipe ends and the descriptor that watches
// for its end (4). The child itself takes no more than those to start.
constexpr std::size_t kDescriptorsPerChild = 8;

// Descriptors kept aside for everything else (files, the plot, a reader).
constexpr std::size_t kSpareDescriptors = 16;

// Sets the soft limit on open descriptors to the hard limit. 0, or the
// errno value of the failure (the limit is then as it was).
int raiseOpenFileLimit();

// The soft limit found by raiseOpenFileLimit when it raised it: what spawn
// gives each child back. None when it changed nothing.
std::optional<rlimit> limitForChildren();

// The count of children (at most wanted, at least 1) that may hold their
// descriptors at once on top of those open now, under the soft limit.
std::size_t childrenWithinLimit(std::size_t wanted);

}  // namespace process

#endif  // PROCESS_OPEN_FILE_LIMIT_H_
