// Orphans: the descendants that leave a child's process group (setsid,
// setpgid) and outlive the child that started them. Once the program
// adopts orphans (Linux: it becomes the "child subreaper" of everything it
// starts), a descendant whose parent ends is re-parented to the program
// instead of to init, so that the program can see it and end it.
// endOrphans then kills and reaps every child of the program that is not in
// the table of live children (live_children.h), generation by generation,
// until none is left: the program's whole tree of descendants, however they
// grouped themselves.
//
// Not covered: a process started on our behalf by a service outside our
// tree, one that another user owns (a set-user-id program: kill is refused,
// and it is left as it is), and everything when the program itself is
// killed by SIGKILL. On a system without subreapers adoptOrphans fails and
// endOrphans finds only children whose parent is the program itself.
#ifndef PROCESS_ORPHANS_H_
#define PROCESS_ORPHANS_H_

#include <cstddef>

namespace process {

// Makes this process the reaper of its orphaned descendants: 0, or the
// errno value of the failure (ENOSYS where the system has no such thing).
int adoptOrphans();

// True once adoptOrphans has succeeded.
bool adoptsOrphans();

// When this process adopts orphans: sends SIGKILL to every child of this
// process that is not in the table of live children, and to the process
// group it leads, reaps it (unless the kill was refused), and goes on with the orphans that this
// leaves, until no such child is left (or after a bound on the rounds, for a tree that keeps
// growing). The count of processes reaped. Async-signal-safe; call it once no child is being
// started or handled elsewhere: at the end of a run, or from the handler of a signal that ends the
// program.
std::size_t endOrphans();

}  // namespace process

#endif  // PROCESS_ORPHANS_H_
