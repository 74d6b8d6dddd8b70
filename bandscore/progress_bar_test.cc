/*
 * Pins down the text of the progress line through tables of inputs and expected strings, without
 * drawing anything. The cases cover how the line shrinks as columns run out, how seconds are
 * rounded and written, and where the width comes from when there is no terminal.
 */
#include "bandscore/progress_bar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace bandscore {
namespace {

struct RenderCase {
  std::size_t done;
  std::size_t total;
  const char* label;
  double secondsLeft;
  std::size_t columns;
  const char* expected;
};

TEST(ProgressBar, RendersTheShareDoneTheTimeLeftAndTheLabel) {
  // A line must stay shorter than columns. At 41 the bar, share and time take 27 characters with
  // their spaces, which leaves 13 for the label. At 10 the time no longer fits, but "50% walk"
  // does. At 7 the two bytes of é would make 7, so the letter goes whole.
  const RenderCase cases[] = {
      {0, 100, "x", -1, 41, "[..........] 0% x"},
      {45, 100, "x", -1, 41, "[####......] 45% x"},
      {100, 100, "x", -1, 41, "[##########] 100% x"},
      {150, 100, "x", -1, 41, "[##########] 100% x"},
      {1, 3, "x", -1, 41, "[###.......] 33% x"},
      {0, 0, "x", -1, 41, "[##########] 100% x"},
      {50, 100, "walk:1000  slopecast", 65, 41, "[#####.....] 50% 1:05 left walk:1000  sl"},
      {50, 100, "walk", 3725, 200, "[###############...............] 50% 1:02:05 left walk"},
      {50, 100, "walk", 0.4, 20, "50% 0:00 left walk"},
      {50, 100, "walk", 5, 16, "50% 0:05 left w"},
      {50, 100, "walk", 5, 10, "50% walk"},
      {50, 100, "walk", 5, 4, "50%"},
      {50, 100, "walk", 5, 0, ""},
      {50, 100, "w\xc3\xa9", -1, 41, "[#####.....] 50% w\xc3\xa9"},
      {50, 100, "w\xc3\xa9", -1, 7, "50% w"},  // not half an é
  };
  for (const RenderCase& c : cases) {
    const std::string line =
        ProgressBar::render(c.done, c.total, c.label, c.secondsLeft, c.columns);
    EXPECT_EQ(line, c.expected) << c.done << " of " << c.total << " in " << c.columns;
    EXPECT_LT(line.size(), c.columns == 0 ? 1 : c.columns) << c.columns;
  }
}

struct TimeCase {
  double seconds;
  const char* expected;
};

TEST(ProgressBar, SaysTheTimeLeft) {
  // Seconds are expected to round to the nearest, so 59.5 carries into the minutes. Huge values
  // stop at 100 hours, and a value that is not a number gives no text.
  const TimeCase cases[] = {
      {0, "0:00 left"},         {0.49, "0:00 left"},       {59.5, "1:00 left"},
      {61, "1:01 left"},        {3599, "59:59 left"},      {3600, "1:00:00 left"},
      {86399, "23:59:59 left"}, {1e300, "100:00:00 left"}, {-1, ""},
      {std::nan(""), ""},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(ProgressBar::timeLeft(c.seconds), c.expected);
}

TEST(ProgressBar, TakesColumnsFromTheEnvironmentWithoutATerminal) {
  if (isatty(STDERR_FILENO) == 1) GTEST_SKIP() << "standard error is a terminal";
  const char* saved = std::getenv("COLUMNS");
  // Copied, because setenv and unsetenv may invalidate the pointer that getenv returned. The value
  // is put back at the end for later tests in the same process.
  const std::string kept = saved != nullptr ? saved : "";
  const struct {
    const char* value;
    std::size_t columns;
  } cases[] = {{"40", 40}, {"", 80}, {"x", 80}, {"0", 80}, {"-5", 80}, {"12a", 80}, {nullptr, 80}};
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      unsetenv("COLUMNS");
    } else {
      setenv("COLUMNS", c.value, 1);
    }
    EXPECT_EQ(ProgressBar::terminalColumns(), c.columns) << (c.value ? c.value : "unset");
  }
  if (saved != nullptr) {
    setenv("COLUMNS", kept.c_str(), 1);
  } else {
    unsetenv("COLUMNS");
  }
}

}  // namespace
}  // namespace bandscore
