// OutputTail: the last lines a child wrote, in bounded memory, for showing
// what it said before it failed.
#ifndef PROCESS_OUTPUT_TAIL_H_
#define PROCESS_OUTPUT_TAIL_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace process {

class OutputTail {
 public:
  OutputTail(std::size_t mostLines = 5, std::size_t mostBytes = 2048)
      : mostLines_(mostLines), mostBytes_(mostBytes) {}

  void append(std::string_view bytes);

  // The last lines written, at most mostLines of them and mostBytes in
  // all, a last line without its line feed included. A line cut at its
  // front starts with "...".
  std::vector<std::string> lines() const;

 private:
  std::size_t mostLines_;
  std::size_t mostBytes_;
  std::string kept_;        // the end of what was written, up to 2 mostBytes
  bool cutInLine_ = false;  // kept_ starts inside a line
};

}  // namespace process

#endif  // PROCESS_OUTPUT_TAIL_H_
