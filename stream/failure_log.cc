/*
 * Formats a failure as one dated line, then sends it to standard error.
 */
#include "stream/failure_log.h"

#include <time.h>

#include "stream/standard_error.h"

namespace stream {

std::string failureLine(std::time_t when, std::string_view text) {
  // localtime_r, unlike localtime, need not load the time zone itself.
  tzset();
  struct tm local {};
  char stamp[64] = "0000/00/00 00:00:00";
  if (localtime_r(&when, &local) != nullptr) {
    // At 0 the buffer's contents are unspecified, so it is emptied.
    if (strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local) == 0) stamp[0] = '\0';
  }
  std::string line = stamp;
  line += ' ';
  line += text;
  line += '\n';
  return line;
}

void logFailure(std::string_view text) {
  writeStandardError(failureLine(std::time(nullptr), text));
}

}  // namespace stream
