#include "bandscore/progress_bar.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

struct RenderCase {
  std::size_t done;
  std::size_t total;
  const char* expected;
};

TEST(ProgressBar, RendersTheShareDone) {
  const RenderCase cases[] = {
      {0, 100, "[..........] 0% x"},     {45, 100, "[####......] 45% x"},
      {100, 100, "[##########] 100% x"}, {150, 100, "[##########] 100% x"},
      {1, 3, "[###.......] 33% x"},      {0, 0, "[##########] 100% x"},
  };
  for (const RenderCase& c : cases) {
    EXPECT_EQ(ProgressBar::render(c.done, c.total, "x", 10), c.expected)
        << c.done << " of " << c.total;
  }
}

}  // namespace
}  // namespace bandscore
