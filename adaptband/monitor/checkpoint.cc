/*
 * Finds the checkpoint field in a keyed line, words the fault when there is none to use, syncs the
 * answers and prints the checkpoint of a saved state. The field found is a view into the caller's
 * bytes, so it has to be copied before the line's buffer changes. Syncing comes before the state
 * is saved; the other way round, a crash could leave a checkpoint whose answers were lost.
 */
#include "adaptband/monitor/checkpoint.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "stream/exit_status.h"
#include "stream/standard_error.h"
#include "stream/write_all.h"

namespace adaptband {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CheckpointField checkpointField(std::string_view rest, int field) {
  CheckpointField found;
  std::size_t at = 0;
  for (int i = kFirstCheckpointField; i <= field; ++i) {
    while (at < rest.size() && blank(rest[at])) ++at;
    const std::size_t begin = at;
    while (at < rest.size() && !blank(rest[at])) ++at;
    // The rest ran out of fields, and kind is still missing: field 4 of "k 1 17" ends here on the
    // second round, after 17 was passed as field 3.
    if (at == begin) return found;
    if (i == field) {
      found.text = rest.substr(begin, at - begin);
      // The text is set for a field that is too long as well, so callers must go by kind.
      found.kind = found.text.size() > kLongestCheckpoint ? CheckpointField::Kind::tooLong
                                                          : CheckpointField::Kind::field;
    }
  }
  return found;
}

std::string checkpointFieldFault(CheckpointField::Kind kind, int field,
                                 unsigned long long lineNumber) {
  const std::string start = "line " + std::to_string(lineNumber) + " skipped: ";
  const std::string end = " (--checkpoint-field " + std::to_string(field) +
                          "); the first such line told, the others skipped too";
  if (kind == CheckpointField::Kind::tooLong) {
    return start + "a checkpoint field longer than " + std::to_string(kLongestCheckpoint) +
           " bytes" + end;
  }
  return start + "no field " + std::to_string(field) + " for the checkpoint" + end;
}

int syncAnswers() {
  struct stat status {};
  // A closed standard output has nothing to sync and counts as success.
  if (::fstat(STDOUT_FILENO, &status) != 0) return errno == EBADF ? 0 : errno;
  if (!S_ISREG(status.st_mode)) return 0;
  int result = 0;
  // A signal may interrupt the sync, which is then started again.
  do result = ::fdatasync(STDOUT_FILENO);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int printCheckpoint(const std::string& path) {
  const CheckpointRead read = readCheckpoint(path);
  if (!read.fault.empty()) {
    stream::sayAs("adaptband", read.fault);
    return stream::kExitUsage;
  }
  if (read.field.empty()) {
    if (read.series == 0) return stream::kExitSuccess;
    stream::sayAs("adaptband", "state file " + path + " holds " + std::to_string(read.series) +
                                   " series but no checkpoint (it was saved without "
                                   "--checkpoint-field): where its input ends is not known");
    return stream::kExitFailure;
  }
  const std::string line = read.field + "\n";
  return stream::writeAll(STDOUT_FILENO, line.data(), line.size()) == 0 ? stream::kExitSuccess
                                                                        : stream::kExitFailure;
}

}  // namespace adaptband
