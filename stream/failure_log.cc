#include "stream/failure_log.h"

#include <time.h>
#include <unistd.h>

#include "stream/write_all.h"

namespace stream {

std::string failureLine(std::time_t when, std::string_view text) {
  tzset();
  struct tm local {};
  char stamp[64] = "0000/00/00 00:00:00";
  if (localtime_r(&when, &local) != nullptr) {
    if (strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local) == 0) stamp[0] = '\0';
  }
  std::string line = stamp;
  line += ' ';
  line += text;
  line += '\n';
  return line;
}

void logFailure(std::string_view text) {
  const std::string line = failureLine(std::time(nullptr), text);
  // Nothing is left to tell a failure of the log itself to.
  (void)writeAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace stream
