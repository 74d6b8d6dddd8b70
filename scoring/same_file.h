// The files a command line names, checked before anything runs for an
// output that is the same file as an input (which it would overwrite) or as
// another output (the two would write over each other). Two names are the
// same file when they are the same regular file (device and inode: through
// a link, a symlink or standard input alike), or when both are outputs that
// do not exist yet and would be made at the same path, or the same standard
// stream. Inputs may be the same file as each other; a terminal, a pipe or
// a device is never the same file as anything but itself as a standard
// stream.
#ifndef SCORING_SAME_FILE_H_
#define SCORING_SAME_FILE_H_

#include <string>
#include <vector>

namespace scoring {

struct NamedFile {
  std::string label;   // what the message calls it: "--bands out.csv", "the STREAM data.txt"
  std::string path;    // its path, unless it is a standard stream
  int fd = -1;         // a standard stream (0 or 1), instead of a path
  std::string writer;  // an output's writer ("the bands"); empty for an input
};

// A file read from path, or the standard stream fd for "-".
NamedFile inputFile(const std::string& label, const std::string& path, int fd = 0);

// A file written at path, or the standard stream fd for "-".
NamedFile outputFile(const std::string& label, const std::string& path, const std::string& writer,
                     int fd = 1);

// The first output, in the order given, that is the same file as an input
// or as an output before it, said in one line naming both:
//   "--bands d.txt: is also the STREAM d.txt, which the bands would overwrite"
//   "--bands a.svg: is also --plot a.svg; give each output a file of its own"
// "" when there is none.
std::string sameFileProblem(const std::vector<NamedFile>& files);

}  // namespace scoring

#endif  // SCORING_SAME_FILE_H_
