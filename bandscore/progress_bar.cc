#include "bandscore/progress_bar.h"

#include <unistd.h>

#include <cerrno>

namespace bandscore {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(300);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 30;

// Writes all of text to standard error; a failure drops the rest.
void writeError(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR) {
      return;  // EAGAIN included: a progress line is not worth waiting for
    }
  }
}

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool enabled)
    : total_(total), enabled_(enabled), started_(Clock::now()), lastDrawn_(started_) {}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::render(std::size_t done, std::size_t total, const std::string& label,
                                std::size_t width) {
  if (done > total) done = total;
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
  drawn_ = false;
  writeError("\r\033[K");
}

}  // namespace bandscore
