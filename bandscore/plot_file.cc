#include "bandscore/plot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "stream/write_all.h"

namespace bandscore {

namespace {

bool endsInSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return extension == ".svg";
}

}  // namespace

PlotFile::~PlotFile() {
  // A close that fails here has nothing left to lose: the picture was
  // written and checked, or is not wanted.
  if (fd_ >= 0) close(fd_);
}

std::string PlotFile::open(const std::string& path) {
  path_ = path;
  if (toStandardOutput()) {
    fd_ = -1;
    return "";
  }
  if (!endsInSvg(path)) {
    return "--plot " + path +
           ": the picture is SVG: name a file ending in .svg, or - for "
           "standard output";
  }
  do {
    // Without O_TRUNC an older picture survives until write has a new one to put in its place.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return "--plot " + path + ": " + std::strerror(errno);
  return "";
}

int PlotFile::write(const std::string& svg) {
  const int fd = toStandardOutput() ? STDOUT_FILENO : fd_;
  if (fd < 0) return EBADF;
  struct stat status;
  if (fstat(fd, &status) != 0) return errno;
  // Only a regular file holds an older picture to replace.
  if (S_ISREG(status.st_mode) && fd != STDOUT_FILENO) {
    int truncated = 0;
    do {
      truncated = ftruncate(fd, 0);
    } while (truncated != 0 && errno == EINTR);
    if (truncated != 0) return errno;
  }
  const int written = stream::writeAll(fd, svg.data(), svg.size());
  if (written != 0 || fd == STDOUT_FILENO) return written;
  // Forgotten before the close, so that the destructor does not close the same number again.
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace bandscore
