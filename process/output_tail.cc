/*
 * Keeps the end of a byte stream and splits it into lines on request. The buffer may reach twice
 * the byte bound before append cuts it back, so not every append moves bytes; lines therefore
 * applies the bound again itself.
 */
#include "process/output_tail.h"

namespace process {

void OutputTail::append(std::string_view bytes) {
  kept_.append(bytes);
  if (kept_.size() <= 2 * mostBytes_) return;
  const std::size_t drop = kept_.size() - mostBytes_;
  // Read before the erase, which removes the byte that tells.
  cutInLine_ = kept_[drop - 1] != '\n';
  kept_.erase(0, drop);
}

std::vector<std::string> OutputTail::lines() const {
  std::size_t start = kept_.size() > mostBytes_ ? kept_.size() - mostBytes_ : 0;
  bool cut = start > 0 ? kept_[start - 1] != '\n' : cutInLine_;
  std::vector<std::string> found;  // the last first
  std::size_t end = kept_.size();
  if (end > start && kept_[end - 1] == '\n') --end;  // the last line's own feed
  while (end > start && found.size() < mostLines_) {
    // For "a\n\nb\n" the ends 4, 2, 1 give "b", "", "a".
    const std::size_t feed = kept_.rfind('\n', end - 1);
    const std::size_t begin = feed == std::string::npos || feed < start ? start : feed + 1;
    const bool cutHere = begin == start && cut;
    found.push_back((cutHere ? "..." : "") + kept_.substr(begin, end - begin));
    if (begin == start) break;
    end = begin - 1;
  }
  return std::vector<std::string>(found.rbegin(), found.rend());
}

}  // namespace process
