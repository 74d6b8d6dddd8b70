// Where the picture of a run puts everything: the layout of title, legend,
// plot and miss lanes; how positions and numbers map to pixels; and what is
// drawn, thinned to the plot's resolution: when more numbers are drawn than
// the plot has pixel columns, each column shows the extent (least and
// greatest) of the stream and of each band over the numbers that fall in it.
#ifndef BANDSCORE_PLOT_GEOMETRY_H_
#define BANDSCORE_PLOT_GEOMETRY_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bandscore/nice_ticks.h"
#include "bandscore/plot_svg.h"

namespace bandscore {

constexpr double kWidth = 1000;
constexpr double kLeft = 96;
constexpr double kRight = 24;
constexpr double kPlotHeight = 380;  // the area of the stream and its bands
constexpr double kLaneHeight = 14;   // one lane of miss marks a program
constexpr double kLegendRow = 20;
constexpr std::size_t kPixelColumns = 880;  // the plot's width in pixels
static_assert(kPixelColumns == static_cast<std::size_t>(kWidth - kLeft - kRight));

// The title, the legend rows, the plot, the lanes of miss marks (one a
// program) and the x axis under them, from top to bottom.
struct Layout {
  double legendTop = 44;
  double plotTop = 0;
  double plotBottom = 0;
  double lanesTop = 0;
  double lanesBottom = 0;
  double height = 0;

  Layout(std::size_t legendRows, std::size_t lanes);
  double laneMiddle(std::size_t i) const;
};

// The drawn part of the stream, and how positions and numbers map to pixels.
// The y axis is in offsets from base, a whole number, so that numbers far
// beyond what a double tells apart (near 10^18, say) still spread over the
// plot: base is 0 while every number drawn is within kExactBelow, else a
// multiple of the tick step near the least of them.
struct Frame {
  std::size_t begin = 0;  // index of the first drawn number
  std::size_t end = 0;
  Number base = 0;
  Ticks x;
  Ticks y;  // offsets from base
  double top = 0;
  double bottom = 0;
  double unit = 1;  // 10^decimals: y's marks are in the data's units, numbers in units of 1/unit
  unsigned decimals = 0;
  const std::vector<double>* times = nullptr;  // x in times, not positions, when set

  double px(double position) const;
  double pt(std::size_t t) const;  // the x of nbrs[t]: its position, or its time
  // offset: from base, in units of 1/unit; held within the y axis.
  double py(double offset) const;
  double pn(Number value) const;  // the y of a number
};

// Numbers of at most this size, and their differences, are exact doubles.
constexpr Number kExactBelow = Number{1} << 52;

// value - base as a double: exact while the difference fits 53 bits.
double offsetFrom(Number base, Number value);

// The labels of the y axis's ticks: the numbers themselves, or with a base
// the offsets from it (then baseNote says which base).
std::string baseNote(const Frame& frame);

// The vertical range: the drawn numbers, widened by the bands but by no
// more than the numbers' own span on each side, so that one huge band does
// not flatten the stream into a line.
Frame frameFor(const PlotInput& input, const Layout& layout);

// The band that predicted nbrs[t], if the series has one.
std::optional<Band> bandFor(const PlotSeries& series, std::size_t t);

// For each series, the drawn numbers its bands missed.
std::vector<std::size_t> countMisses(const PlotInput& input);

// Draw order: the widest bands (by median width) first, so that narrow ones
// stay visible.
std::vector<std::size_t> drawOrder(const Frame& frame, const PlotInput& input);

// The numbers nbrs[begin, end) drawn at one x: one number each while they
// fit, else all those of one pixel column.
struct PixelColumn {
  std::size_t begin = 0;
  std::size_t end = 0;
  double x = 0;
};
std::vector<PixelColumn> pixelColumns(const Frame& frame);

struct Point {
  double x = 0;
  double y = 0;
};

// The stream's line: in each column its least and greatest number, in the
// order they came (one point where they are the same number).
std::vector<Point> streamPoints(const Frame& frame, const std::vector<PixelColumn>& columns,
                                const std::vector<Number>& nbrs);

// A series' ribbon: one closed outline for each run of columns with bands,
// along the greatest upper bound and back along the least lower bound.
std::vector<std::vector<Point>> ribbonOutlines(const Frame& frame,
                                               const std::vector<PixelColumn>& columns,
                                               const PlotSeries& series);

// The x of each column where some band of the series missed its number.
std::vector<double> missMarks(const std::vector<PixelColumn>& columns, const PlotInput& input,
                              const PlotSeries& series);

struct LegendEntry {
  double x = 0;
  std::size_t row = 0;
  std::string label;  // unescaped
};

// The legend: the stream first, then one entry a series, in rows that fit
// the width (about 7 pixels a character).
std::vector<LegendEntry> legendEntries(const PlotInput& input,
                                       const std::vector<std::size_t>& missCounts);

// The names the picture shows for its series (legend_labels.h).
std::vector<std::string> seriesLabels(const PlotInput& input);

}  // namespace bandscore

#endif  // BANDSCORE_PLOT_GEOMETRY_H_
