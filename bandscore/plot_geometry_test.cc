#include "bandscore/plot_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace bandscore {
namespace {

constexpr double kMiddle = 1048576;  // 2^20: the scale is a power of two, exact

// A frame over nbrs[0, count) whose y pixel is exactly kMiddle - value.
Frame exactFrame(std::size_t count) {
  Frame frame;
  frame.begin = 0;
  frame.end = count;
  frame.x.first = 1;
  frame.x.last = static_cast<double>(count);
  frame.y.first = -kMiddle;
  frame.y.last = kMiddle;
  frame.top = 0;
  frame.bottom = 2 * kMiddle;
  return frame;
}

// A small zigzag, with one spike up and one down far from it.
std::vector<Number> spiky(std::size_t count) {
  std::vector<Number> nbrs(count);
  for (std::size_t t = 0; t < count; ++t) nbrs[t] = static_cast<Number>(t % 7) * 10 - 30;
  nbrs[count / 2] = 999999;
  nbrs[count / 2 + count / 3] = -999999;
  return nbrs;
}

struct ColumnCase {
  std::size_t count;
  std::size_t columns;
};

TEST(PixelColumns, OneANumberWhileTheyFitElseOneAPixel) {
  const ColumnCase cases[] = {{2, 2},     {30, 30},      {880, 880},
                              {881, 880}, {100000, 880}, {10000000, 880}};
  for (const ColumnCase& c : cases) {
    const Frame frame = exactFrame(c.count);
    const std::vector<PixelColumn> columns = pixelColumns(frame);
    ASSERT_EQ(columns.size(), c.columns) << c.count;
    std::size_t next = 0;
    for (const PixelColumn& column : columns) {
      EXPECT_EQ(column.begin, next) << c.count;  // no gap, no overlap
      EXPECT_LT(column.begin, column.end) << c.count;
      next = column.end;
    }
    EXPECT_EQ(next, c.count);
    if (c.count <= kPixelColumns) {
      for (std::size_t t = 0; t < c.count; ++t) EXPECT_EQ(columns[t].x, frame.pt(t));
    }
  }
}

TEST(StreamPoints, EachColumnShowsItsLeastAndGreatestNumber) {
  for (std::size_t count : {40u, 880u, 100000u}) {
    const Frame frame = exactFrame(count);
    const std::vector<Number> nbrs = spiky(count);
    const std::vector<PixelColumn> columns = pixelColumns(frame);
    const std::vector<Point> points = streamPoints(frame, columns, nbrs);
    EXPECT_LE(points.size(), 2 * kPixelColumns);
    // Both spikes survive the thinning.
    const auto [top, bottom] = std::minmax_element(
        points.begin(), points.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    EXPECT_EQ(top->y, kMiddle - 999999) << count;
    EXPECT_EQ(bottom->y, kMiddle + 999999) << count;
    // And in each column the extent, no more, no less.
    std::size_t p = 0;
    for (const PixelColumn& column : columns) {
      const auto [least, greatest] =
          std::minmax_element(nbrs.begin() + static_cast<std::ptrdiff_t>(column.begin),
                              nbrs.begin() + static_cast<std::ptrdiff_t>(column.end));
      std::set<double> expected = {kMiddle - static_cast<double>(*least),
                                   kMiddle - static_cast<double>(*greatest)};
      std::set<double> drawn;
      for (; p < points.size() && points[p].x == column.x; ++p) drawn.insert(points[p].y);
      EXPECT_EQ(drawn, expected) << count << " at " << column.begin;
    }
    EXPECT_EQ(p, points.size());
  }
}

TEST(RibbonOutlines, RunsOfColumnsWithBandsAlongTheirExtent) {
  const std::size_t count = 100000;
  const Frame frame = exactFrame(count);
  const std::vector<PixelColumn> columns = pixelColumns(frame);
  // Bands [-t % 100, t % 100 + 1] for the first 30000 numbers and the last
  // 30000, answered by nothing in between; one band at 70000 reaches far.
  PlotSeries series{"s", {}};
  for (std::size_t t = 0; t + 1 < count; ++t) {
    const Number r = static_cast<Number>(t % 100);
    series.bands.push_back(Band{-r, r + 1});
  }
  PlotSeries gappy = series;
  gappy.bands.resize(30000);
  EXPECT_EQ(ribbonOutlines(frame, columns, gappy).size(), 1u);
  series.bands[70000] = Band{-500000, 400000};
  const std::vector<std::vector<Point>> outlines = ribbonOutlines(frame, columns, series);
  ASSERT_EQ(outlines.size(), 1u);
  // Up along every column and back down: two points a column.
  EXPECT_EQ(outlines[0].size(), 2 * kPixelColumns);
  double top = 2 * kMiddle;
  double bottom = 0;
  for (const Point& point : outlines[0]) {
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  EXPECT_EQ(top, kMiddle - 400000);
  EXPECT_EQ(bottom, kMiddle + 500000);
}

TEST(MissMarks, OneMarkAColumnWithAMiss) {
  const std::size_t count = 100000;
  PlotInput input;
  input.nbrs.assign(count, 0);
  input.nbrs[50000] = 7;
  input.nbrs[50001] = 7;  // the same column: one mark for two misses
  input.nbrs[90000] = -7;
  input.points = count;
  const PlotSeries series{"s", std::vector<Band>(count - 1, Band{-1, 1})};
  const Frame frame = exactFrame(count);
  const std::vector<PixelColumn> columns = pixelColumns(frame);
  const std::vector<double> marks = missMarks(columns, input, series);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_LT(marks[0], marks[1]);
  input.points = count;
  EXPECT_EQ(countMisses({"", input.nbrs, {series}, count}), std::vector<std::size_t>{3});
}

}  // namespace
}  // namespace bandscore
