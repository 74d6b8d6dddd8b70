#include "process/start_problem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "stream/answer_line.h"

namespace process {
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
  head.remove_prefix(2);
  const std::size_t start = head.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  head.remove_prefix(start);
  return std::string(head.substr(0, head.find_first_of(" \t\n")));
}

}  // namespace

std::string startProblem(const std::string& path) {
  const std::optional<std::string> head = header(path);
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

}  // namespace process
