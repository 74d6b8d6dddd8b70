// PlotFile: where the picture goes, "-" for standard output, checked and
// opened before the run so that a wrong name stops it at once.
#ifndef BANDSCORE_PLOT_FILE_H_
#define BANDSCORE_PLOT_FILE_H_

#include <string>

namespace bandscore {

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
