// ProgressBar: one line on standard error, redrawn in place, for runs that
// last. Drawn only when enabled (a terminal, not --quiet), first after a
// short while and then at most ten times a second; cleared at the end.
#ifndef BANDSCORE_PROGRESS_BAR_H_
#define BANDSCORE_PROGRESS_BAR_H_

#include <chrono>
#include <cstddef>
#include <string>

namespace bandscore {

class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool enabled);
  ~ProgressBar();

  // Sets how much of the total is done, and what runs now.
  void update(std::size_t done, const std::string& label);

  // Clears the line, if one was drawn.
  void finish();

  // The text of the line for done of total (width columns of bar).
  static std::string render(std::size_t done, std::size_t total, const std::string& label,
                            std::size_t width);

 private:
  using Clock = std::chrono::steady_clock;
  std::size_t total_;
  bool enabled_;
  bool drawn_ = false;
  Clock::time_point started_;
  Clock::time_point lastDrawn_;
};

}  // namespace bandscore

#endif  // BANDSCORE_PROGRESS_BAR_H_
