/*
 * Draws a one-line bar on standard error and wipes it again. update() drops calls that come too
 * early or too soon after the last drawing, so callers may call it as often as they like; drawn_
 * records whether there is a line for finish() to clear.
 */
#include "bandscore/progress_bar.h"

#include <unistd.h>

#include <string_view>

#include "stream/write_all.h"

namespace bandscore {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(300);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 30;

// Writes text to standard error; a failure, or a full terminal, drops the
// rest: a progress line is not worth waiting for.
void writeError(const std::string& text) {
  std::string_view rest = text;
  (void)stream::writeUntil(STDERR_FILENO, rest, stream::Clock::now());
}

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool enabled)
    : total_(total), enabled_(enabled), started_(Clock::now()), lastDrawn_(started_) {}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::render(std::size_t done, std::size_t total, const std::string& label,
                                std::size_t width) {
  if (done > total) done = total;
  // Division rounds down: 45 of 100 at width 30 gives 13 marks and 17 dots. A total of 0 counts as
  // complete, which also avoids dividing by zero.
  const std::size_t filled = total == 0 ? width : done * width / total;
  const std::size_t percent = total == 0 ? 100 : done * 100 / total;
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
         std::to_string(percent) + "% " + label;
}

void ProgressBar::update(std::size_t done, const std::string& label) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < kFirstDraw || (drawn_ && now - lastDrawn_ < kRedraw)) return;
  lastDrawn_ = now;
  drawn_ = true;
  writeError("\r" + render(done, total_, label, kBarWidth) + "\033[K");
}

void ProgressBar::finish() {
  if (!drawn_) return;
  // Makes a second call do nothing, such as the one from the destructor after an explicit
  // finish().
  drawn_ = false;
  writeError("\r\033[K");
}

}  // namespace bandscore
