// The keyed run over N threads (--threads N, N >= 2). The reading thread
// reads and splits the lines, tells the skipped ones, and hands each line
// to the thread of its key (key_split.h) through a HandOff; each of those
// threads keeps a KeyedBands of its own keys, takes the number and formats
// the answer, which comes back through another HandOff. The reading thread
// writes the answers in the order of the lines, a skipped line's words and
// the word on forgetting in their places between them, so that the output
// is byte for byte that of one thread (while no key is forgotten).
//
// The rule of AnswerOutput holds as for one thread: before a read that
// could wait, every answer in flight is waited for and written. A line read
// alone, with no answer in flight and no line after it in the buffer (a
// partner in lockstep), is taken by the reading thread itself in its key's
// table (that thread is idle then): one line at a time costs no hand-off.
// With a state kept and an output that can block, the lines handed over
// between two writes are at most those whose answers fit in one write
// taken whole, room for it waited for first, so that a state saved holds
// exactly the lines answered.
//
// --max-keys M gives thread i M / N keys, one more for i < M mod N.
//
// The state is loaded into one table, as one thread would, and its keys
// dealt to their threads; it is saved, with every answer in flight written
// and the threads idle, from all the tables in one order of recency: each
// key keeps the mark of its last line, and the tables are merged by it, so
// that the file is the one a single thread saves and loads with any N.
#ifndef ADAPTBAND_MONITOR_THREADED_RUN_H_
#define ADAPTBAND_MONITOR_THREADED_RUN_H_

#include "adaptband/options/command_line.h"
#include "adaptband/rule/adaptive_band.h"

namespace adaptband {

// As runMonitor, for a keyed run with command.monitor.threads >= 2.
int runThreaded(const Command& command, const AdaptiveBand& fresh);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_THREADED_RUN_H_
