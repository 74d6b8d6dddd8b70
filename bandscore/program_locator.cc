/*
 * Turns a command as typed into a file to start, or into a message that says why it cannot be
 * started. locateCommand splits the words, picks a path from the first one, and then has
 * unstartableReason test the file and its first bytes, so that a bad program is reported before a
 * run begins. Failures travel as text: an empty string means no objection, or, from the lookups,
 * nothing found.
 */
#include "bandscore/program_locator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#include "bandscore/command_words.h"
#include "generated/program_list.h"
#include "stream/answer_line.h"

namespace bandscore {

namespace {

// The bytes the system reads to tell how to start a file.
constexpr std::size_t kHeaderBytes = 256;

// The first bytes of the file at path; none when it cannot be read (a
// program may be executable without being readable: then it is not judged).
std::optional<std::string> header(const std::string& path) {
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  char bytes[kHeaderBytes];
  std::size_t got = 0;
  // A read may return less than was asked for, so this goes on until the buffer is full, the file
  // ends or an error comes. An empty file gives an empty string, which formatReason refuses,
  // unlike the nullopt of a file that cannot be opened.
  while (got < sizeof bytes) {
    const ssize_t count = read(fd, bytes + got, sizeof bytes - got);
    if (count > 0) {
      got += static_cast<std::size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return std::string(bytes, got);
}

// The interpreter named by a "#!" line: its first word.
std::string interpreterOf(std::string_view head) {
  // The caller has checked that head starts with "#!". From "#! /bin/sh -e" this leaves "/bin/sh";
  // a line with nothing after the mark gives "".
  head.remove_prefix(2);
  const std::size_t start = head.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  head.remove_prefix(start);
  return std::string(head.substr(0, head.find_first_of(" \t\n")));
}

// Why the file cannot be started, judged by its first bytes.
std::string formatReason(const std::string& path) {
  const std::optional<std::string> head = header(path);
  // The literal is in two pieces because E is a hexadecimal digit and would otherwise be read as
  // part of the \x7f escape.
  if (!head.has_value() || head->rfind("\x7f"
                                       "ELF",
                                       0) == 0)
    return "";
  if (head->rfind("#!", 0) != 0) return std::strerror(ENOEXEC);
  const std::string interpreter = interpreterOf(*head);
  if (interpreter.empty()) return std::strerror(ENOEXEC);
  if (access(interpreter.c_str(), X_OK) != 0) {
    return "bad interpreter " + stream::quotedLine(interpreter) + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace

const std::vector<std::string>& defaultProgramNames() {
  static const std::vector<std::string> names(std::begin(program_list::kPredictors),
                                              std::end(program_list::kPredictors));
  return names;
}

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  // The type must be tested as well: on a folder, X_OK means that it may be searched, so access
  // alone would accept one.
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return access(path.c_str(), X_OK) == 0;
}

std::string unstartableReason(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);
  return formatReason(path);
}

std::string findInPath(const std::string& name, const std::string& searchPath) {
  std::size_t begin = 0;
  for (;;) {
    const std::size_t colon = searchPath.find(':', begin);
    // For the last folder colon is npos, and substr cuts the huge length to the end of the string.
    // ":/bin" tries "." and then "/bin"; an empty searchPath tries just ".".
    std::string folder = searchPath.substr(begin, colon - begin);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    begin = colon + 1;
  }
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
  const std::string& name = program.argv.front();
  if (name.find('/') != std::string::npos) {
    program.path = name;
  } else if (!name.empty()) {
    // An empty folder would make this "/name", a file at the root, so the folder is tested before
    // the candidate is used.
    const std::string besideUs = folder + "/" + name;
    program.path =
        !folder.empty() && isExecutableFile(besideUs) ? besideUs : findInPath(name, searchPath);
  }
  if (program.path.empty()) {
    program.error = name + ": program not found beside bandscore or on PATH";
    return program;
  }
  // A path typed with a slash has not been tested until now, and one found by lookup has not had
  // its first bytes judged. On failure path stays set beside error.
  const std::string reason = unstartableReason(program.path);
  if (!reason.empty()) program.error = "cannot start " + program.path + ": " + reason;
  return program;
}

std::string ownFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating null, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string exe(path, static_cast<std::size_t>(length));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace bandscore
