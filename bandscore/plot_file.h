// PlotFile: where the picture goes, "-" for standard output, checked and
// opened before the run so that a wrong name stops it at once.
#ifndef BANDSCORE_PLOT_FILE_H_
#define BANDSCORE_PLOT_FILE_H_

#include <string>
#include <vector>

namespace bandscore {

// The first of streams (file names, "-" for standard input) that is the
// same file as plot, which would be overwritten by the picture; "" when
// none is (or the plot is "-", or not there yet).
std::string streamAtPlot(const std::string& plot, const std::vector<std::string>& streams);

class PlotFile {
 public:
  PlotFile() = default;
  PlotFile(const PlotFile&) = delete;
  PlotFile& operator=(const PlotFile&) = delete;
  ~PlotFile();

  // Checks the name (it must end in ".svg", or be "-") and opens the file
  // for writing, created if missing but not yet emptied: "" when it can be
  // written, else why not.
  std::string open(const std::string& path);

  bool toStandardOutput() const { return path_ == "-"; }

  // Writes the picture in place of what the file held: 0, or the errno value
  // of what failed.
  int write(const std::string& svg);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace bandscore

#endif  // BANDSCORE_PLOT_FILE_H_
