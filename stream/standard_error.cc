/*
 * Writes messages to standard error through writeAll; sayAs joins its whole line first, so that it
 * goes out in one call.
 */
#include "stream/standard_error.h"

#include <unistd.h>

#include <string>

#include "stream/write_all.h"

namespace stream {

void writeStandardError(std::string_view text) {
  (void)writeAll(STDERR_FILENO, text.data(), text.size());
}

void sayAs(std::string_view program, std::string_view line) {
  std::string text(program);
  text += ": ";
  text += line;
  text += '\n';
  writeStandardError(text);
}

}  // namespace stream
