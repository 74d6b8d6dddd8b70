// BandsFile: every band of a run written out as CSV (--bands FILE.csv), for
// whoever wants to look at the bands or plot them with a tool of their own.
// One row per number of a stream and program:
//   stream,program,position,number,lower,upper,held
// position counts from 1; lower and upper are the band answered to the
// number before, which predicted this one, and held is 1 when it holds the
// number, 0 when not; the three are empty where there is no such band (the
// first number, and those after a program stopped answering). Numbers and
// bounds are in the data's units (2005 read with 2 decimals is 20.05).
// For the streams of a table of many series (--key, --time, several
// --column), three fields end each row: key,column,time (the time as the
// file writes it; each empty where the stream has none).
#ifndef BANDSCORE_BANDS_FILE_H_
#define BANDSCORE_BANDS_FILE_H_

#include <string>
#include <vector>

#include "stream/band.h"

namespace bandscore {

// The fields of a table's stream that end each of its rows.
struct SeriesFields {
  std::string key;
  std::string column;
  const std::vector<std::string>* times = nullptr;  // one a number, or none
};

// The header line of the file, with the series' fields or without.
std::string bandsHeader(bool withSeries = false);

// The rows of one run: bands[t] answered nbrs[t]; series, when not null,
// ends each.
std::string bandRows(const std::string& stream, const std::string& program,
                     const std::vector<stream::Number>& nbrs,
                     const std::vector<stream::Band>& bands, unsigned decimals,
                     const SeriesFields* series = nullptr);

class BandsFile {
 public:
  BandsFile() = default;
  BandsFile(const BandsFile&) = delete;
  BandsFile& operator=(const BandsFile&) = delete;
  ~BandsFile();

  // Creates or empties the file at path, or takes standard output for "-",
  // and writes the header: "" when it can be written, else why not (a usage
  // error: nothing has run yet).
  std::string open(const std::string& path, bool withSeries = false);

  bool isOpen() const { return fd_ >= 0; }
  bool toStandardOutput() const { return toStandardOutput_; }

  // Appends text: 0, or the errno value of what failed.
  int append(const std::string& text);

  // Closes the file (standard output is let be): 0, or the errno value of
  // the close.
  int close();

 private:
  int fd_ = -1;
  bool toStandardOutput_ = false;
};

}  // namespace bandscore

#endif  // BANDSCORE_BANDS_FILE_H_
