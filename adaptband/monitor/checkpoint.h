// The checkpoint of a keyed run (--checkpoint-field N): field N of the last
// line whose number the state includes, counting the key as field 1 and
// the number as field 2, so that N >= 3 is a field of the rest of the
// line (fields are separated by blanks, as keyed_line.h splits them). A
// consumer of a partitioned log puts the message's offset there, and
// resumes after the offset the saved state names.
#ifndef ADAPTBAND_MONITOR_CHECKPOINT_H_
#define ADAPTBAND_MONITOR_CHECKPOINT_H_

#include <string>
#include <string_view>

#include "adaptband/monitor/state_file.h"

namespace adaptband {

constexpr int kFirstCheckpointField = 3;

struct CheckpointField {
  enum class Kind { field, missing, tooLong };
  Kind kind = Kind::missing;
  std::string_view text;
};

// Field `field` (>= 3) of a keyed line, from its rest (the bytes after the
// number field). A field longer than kLongestCheckpoint is too long.
CheckpointField checkpointField(std::string_view rest, int field);

// The words for a line skipped for its checkpoint field, after
// "adaptband: ".
std::string checkpointFieldFault(CheckpointField::Kind kind, int field,
                                 unsigned long long lineNumber);

// Syncs standard output when it is a regular file, so that the answers up
// to a checkpoint are on the disk before the state that names it: 0, or
// the errno of the failed sync. A pipe or terminal is left as it is (every
// answer was written to it whole before the save).
int syncAnswers();

// --print-checkpoint: writes the checkpoint of the state file at path and
// a line feed to standard output; returns the exit status: 0 when written
// (nothing written for a state that holds no series and no checkpoint: a
// consumer starts at the beginning), 1 for a state that holds series but
// no checkpoint, 2 for a file absent, unreadable or refused.
int printCheckpoint(const std::string& path);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_CHECKPOINT_H_
