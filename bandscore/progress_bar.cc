#include "bandscore/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "stream/write_all.h"

namespace bandscore {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(300);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr auto kFirstEstimate = std::chrono::seconds(1);
constexpr std::size_t kWidestBar = 30;
constexpr std::size_t kNarrowestBar = 5;
constexpr std::size_t kDefaultColumns = 80;
constexpr double kLongestShown = 360000.0;  // 100 hours

// Writes text to standard error; a failure, or a full terminal, drops the
// rest: a progress line is not worth waiting for.
void writeError(const std::string& text) {
  std::string_view rest = text;
  (void)stream::writeUntil(STDERR_FILENO, rest, stream::Clock::now());
}

// The first bytes of text that fit in room, not cutting a UTF-8 character.
std::string cut(const std::string& text, std::size_t room) {
  if (text.size() <= room) return text;
  std::size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

// A positive number of columns from text, or 0.
std::size_t columnsFrom(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > 10000) return 0;
  return static_cast<std::size_t>(value);
}

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool enabled)
    : total_(total), enabled_(enabled), started_(Clock::now()), lastDrawn_(started_) {}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::timeLeft(double seconds) {
  if (!(seconds >= 0.0)) return "";
  if (seconds > kLongestShown) seconds = kLongestShown;
  const auto whole = static_cast<unsigned long>(seconds + 0.5);
  char text[40];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lu:%02lu:%02lu left", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lu:%02lu left", whole / 60, whole % 60);
  }
  return text;
}

std::string ProgressBar::render(std::size_t done, std::size_t total, const std::string& label,
                                double secondsLeft, std::size_t columns) {
  if (done > total) done = total;
  const std::size_t percent = total == 0 ? 100 : done * 100 / total;
  // One column is kept free: a line that fills the last column wraps on some
  // terminals, and then \r no longer returns to its start.
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  std::string status = std::to_string(percent) + "%";
  const std::string left = timeLeft(secondsLeft);
  if (!left.empty() && status.size() + 1 + left.size() <= room) status += " " + left;
  std::size_t bar = room / 4 < kWidestBar ? room / 4 : kWidestBar;
  if (bar < kNarrowestBar || bar + 3 + status.size() > room) bar = 0;
  std::string line;
  if (bar > 0) {
    const std::size_t filled = total == 0 ? bar : done * bar / total;
    line = "[" + std::string(filled, '#') + std::string(bar - filled, '.') + "] ";
  }
  line += status;
  if (line.size() + 1 < room) line += " " + cut(label, room - line.size() - 1);
  return cut(line, room);
}

std::size_t ProgressBar::terminalColumns() {
  winsize size{};
  int result = 0;
  do {
    result = ioctl(STDERR_FILENO, TIOCGWINSZ, &size);
  } while (result != 0 && errno == EINTR);
  if (result == 0 && size.ws_col > 0) return size.ws_col;
  const std::size_t fromEnvironment = columnsFrom(std::getenv("COLUMNS"));
  return fromEnvironment > 0 ? fromEnvironment : kDefaultColumns;
}

void ProgressBar::update(std::size_t done, const std::string& label) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < kFirstDraw || (drawn_ && now - lastDrawn_ < kRedraw)) return;
  lastDrawn_ = now;
  drawn_ = true;
  double secondsLeft = -1.0;
  if (now - started_ >= kFirstEstimate && done > 0 && done <= total_) {
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    secondsLeft = elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
  }
  writeError("\r" + render(done, total_, label, secondsLeft, terminalColumns()) + "\033[K");
}

void ProgressBar::finish() {
  if (!drawn_) return;
  drawn_ = false;
  writeError("\r\033[K");
}

}  // namespace bandscore
