/*
 * Turns a command string into a file to start, an argument list and, on failure, an error text.
 * locateCommand splits the command, picks a path from the first word and passes that path to
 * unstartableReason, so a failed lookup and a failed start check give different messages.
 * ownFolder supplies a folder that callers can pass in for the lookup.
 */
#include "process/program_locator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "process/command_words.h"
#include "process/spawn.h"
#include "process/start_problem.h"
#include "stream/answer_line.h"

namespace process {

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return access(path.c_str(), X_OK) == 0;
}

std::string unstartableReason(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);
  return process::startProblem(path);
}

ProgramLocation locateCommand(const std::string& command, const std::string& folder,
                              const std::string& searchPath) {
  ProgramLocation program;
  program.label = command;
  CommandWords split = splitCommand(command);
  if (!split.ok()) {
    program.error = "-p \"" + command + "\": " + split.error;
    return program;
  }
  program.argv = std::move(split.words);
  // An empty first word takes neither branch below, so path stays empty and the not-found error
  // follows.
  const std::string& name = program.argv.front();
  if (name.find('/') != std::string::npos) {
    program.path = name;
  } else if (!name.empty()) {
    const std::string besideUs = folder + "/" + name;
    program.path =
        !folder.empty() && isExecutableFile(besideUs) ? besideUs : searchIn(searchPath, name);
  }
  if (program.path.empty()) {
    program.error = name + ": program not found beside bandscore or on PATH";
    return program;
  }
  // path stays set when this check fails, so callers must test error, not path.
  const std::string reason = unstartableReason(program.path);
  if (!reason.empty()) program.error = "cannot start " + program.path + ": " + reason;
  return program;
}

std::string ownFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string exe(path, static_cast<std::size_t>(length));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  // "/opt/x/prog" gives "/opt/x"; "/prog" gives "/" because an empty result means unknown.
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace process
