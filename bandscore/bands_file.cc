/*
 * Formats a run's numbers and bands as CSV text and writes such text to a file or standard output.
 * bandRows only builds a string; the caller hands it to append() after open() has written the
 * header, and close() reports a late failure. The methods share fd_, where -1 means nothing is
 * open.
 */
#include "bandscore/bands_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bandscore/decimal_text.h"
#include "bandscore/report.h"
#include "stream/write_all.h"

namespace bandscore {

std::string bandsHeader(bool withSeries) {
  return withSeries ? "stream,program,position,number,lower,upper,held,key,column,time\n"
                    : "stream,program,position,number,lower,upper,held\n";
}

std::string bandRows(const std::string& stream, const std::string& program,
                     const std::vector<stream::Number>& nbrs,
                     const std::vector<stream::Band>& bands, unsigned decimals,
                     const SeriesFields* series) {
  const std::string prefix = csvField(stream) + "," + csvField(program) + ",";
  const std::string seriesPrefix =
      series == nullptr ? "" : "," + csvField(series->key) + "," + csvField(series->column) + ",";
  const bool timed = series != nullptr && series->times != nullptr;
  std::string out;
  for (std::size_t t = 0; t < nbrs.size(); ++t) {
    out += prefix + std::to_string(t + 1) + "," + decimalText(nbrs[t], decimals) + ",";
    // Number t was predicted by the answer to number t - 1. Testing t > 0 first keeps the unsigned
    // t - 1 from wrapping. With three numbers and one band, row 2 uses bands[0] and row 3 has
    // none.
    if (t > 0 && t - 1 < bands.size()) {
      const stream::Band& band = bands[t - 1];
      // Compares the whole numbers as read, so the decimals affect only the text.
      const bool held = stream::holds(band, nbrs[t]);
      out += decimalText(band.lower, decimals) + "," + decimalText(band.upper, decimals) +
             (held ? ",1" : ",0");
    } else {
      // Two commas after the one that ended the number leave lower, upper and held empty, keeping
      // the columns in line.
      out += ",,";
    }
    if (series != nullptr) {
      out += seriesPrefix;
      // A missing time leaves its field empty, since seriesPrefix already ends in a comma.
      if (timed && t < series->times->size()) out += csvField((*series->times)[t]);
    }
    out += '\n';
  }
  return out;
}

BandsFile::~BandsFile() {
  // Only reached with the file open when the run failed before the end.
  if (fd_ >= 0 && !toStandardOutput_) ::close(fd_);
}

std::string BandsFile::open(const std::string& path, bool withSeries) {
  toStandardOutput_ = path == "-";
  if (toStandardOutput_) {
    fd_ = STDOUT_FILENO;
  } else {
    do {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd_ < 0 && errno == EINTR);
  }
  if (fd_ < 0) return "--bands " + path + ": " + std::strerror(errno);
  // When the header fails, the descriptor stays open and the destructor closes it.
  const int error = append(bandsHeader(withSeries));
  if (error != 0) return "--bands " + path + ": " + std::strerror(error);
  return "";
}

int BandsFile::append(const std::string& text) {
  if (fd_ < 0) return EBADF;
  return stream::writeAll(fd_, text.data(), text.size());
}

int BandsFile::close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  // Cleared before the close, so neither a second close() nor the destructor can close a
  // descriptor number that may by then belong to another file.
  fd_ = -1;
  if (toStandardOutput_) return 0;
  // A close interrupted by a signal has closed the descriptor all the same.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace bandscore
