// ProgressBar: one line on standard error, redrawn in place, for runs that
// last: the share done, the time left, and what runs now, cut to the width
// of the terminal. Drawn only when enabled (a terminal, not --quiet), first
// after a short while and then at most ten times a second; cleared at the
// end.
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

  // The text of the line for done of total, with secondsLeft (negative when
  // not known yet), in fewer than columns columns: the bar narrows and then
  // goes, and the label is cut, before the share and the time left do.
  static std::string render(std::size_t done, std::size_t total, const std::string& label,
                            double secondsLeft, std::size_t columns);

  // "0:42 left", "12:05 left", "3:02:09 left"; "" for a negative time.
  static std::string timeLeft(double seconds);

  // The width of the terminal on standard error; else $COLUMNS; else 80.
  static std::size_t terminalColumns();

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
