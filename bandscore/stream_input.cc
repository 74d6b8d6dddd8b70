/*
 * Turns a file or standard input into numbers in two steps: the bytes are read in full, then split
 * into lines and parsed. Failures travel as text in the returned structs, and whenever error is
 * set the numbers or the text beside it are empty.
 */
#include "bandscore/stream_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bandscore/answer_line.h"
#include "stream/parse_number.h"

namespace bandscore {

StreamRead readNumbers(std::string_view text, std::string_view name) {
  StreamRead read;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    // Without a line feed the rest was the last line, and the empty text ends the loop. Thus
    // "1\n2" and "1\n2\n" both give two lines.
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const stream::ParseResult parsed = stream::parseNumber(line);
    if (!parsed.ok) {
      read.nbrs.clear();
      read.error = std::string(name) + ":" + std::to_string(lineNumber) +
                   ": not an integer: " + quotedLine(line);
      return read;
    }
    read.nbrs.push_back(parsed.nbr);
  }
  if (lineNumber == 0) read.error = std::string(name) + ": no numbers";
  return read;
}

FileRead readWholeFile(const std::string& path) {
  FileRead read;
  const bool standardInput = path == "-";
  int fd = 0;
  if (!standardInput) {
    do {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      read.error = path + ": " + std::strerror(errno);
      return read;
    }
  }
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      read.text.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      // The part already read is dropped, so that a failure halfway cannot pass for a shorter
      // stream. errno is used before close, which may change it.
      read.error = path + ": " + std::strerror(errno);
      read.text.clear();
      break;
    }
  }
  // Standard input was not opened here, so it stays open.
  if (!standardInput) close(fd);
  return read;
}

StreamRead readStreamFile(const std::string& path) {
  const FileRead file = readWholeFile(path);
  if (!file.error.empty()) return StreamRead{{}, file.error};
  return readNumbers(file.text, path == "-" ? std::string_view("(standard input)") : path);
}

}  // namespace bandscore
