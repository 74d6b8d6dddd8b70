/*
 * Turns the numbers, bands and times of a plot into SVG coordinates, but draws nothing itself. A
 * Layout fixes the vertical places first; frameFor then chooses the window of last numbers, the
 * value base and both axes, and the resulting Frame converts positions and values to pixels.
 * pixelColumns groups the window into columns, and the same columns must go to streamPoints,
 * ribbonOutlines and missMarks so that line, ribbons and marks share their x positions. Values
 * stay whole numbers until offsetFrom has subtracted the base, which keeps small differences
 * between huge numbers visible.
 */
#include "bandscore/plot_geometry.h"

#include <algorithm>
#include <cmath>

#include "bandscore/decimal_text.h"
#include "bandscore/legend_labels.h"
#include "bandscore/svg_writer.h"
#include "bandscore/time_ticks.h"
#include "scoring/score.h"

namespace bandscore {

namespace {

using scoring::widthOf;

// The first number drawn.
std::size_t windowBegin(const PlotInput& input) {
  const std::size_t count = input.nbrs.size();
  // At least two numbers are asked for even when points is 0 or 1, and never more than there are:
  // 1000 numbers with points 300 begin at index 700, a single number at 0.
  return count - std::min(count, std::max<std::size_t>(input.points, 2));
}

// The x axis from the first drawn position to the last, not to the round
// numbers around them; the marks within stay.
Ticks axisAtTheData(double lo, double hi) {
  Ticks ticks = niceTicks(lo, hi, 10, 1.0);
  // With a single position the rounded axis is kept: setting both ends to the data would make
  // first equal last, and Frame::px divides by their difference.
  if (!(hi > lo)) return ticks;
  ticks.first = lo;
  ticks.last = hi;
  ticks.marks.erase(std::remove_if(ticks.marks.begin(), ticks.marks.end(),
                                   [&](double mark) { return mark < lo || mark > hi; }),
                    ticks.marks.end());
  return ticks;
}

}  // namespace

Layout::Layout(std::size_t legendRows, std::size_t lanes) {
  plotTop = legendTop + kLegendRow * static_cast<double>(legendRows) + 6;
  plotBottom = plotTop + kPlotHeight;
  lanesTop = plotBottom + 8;
  lanesBottom = lanesTop + kLaneHeight * static_cast<double>(lanes);
  height = lanesBottom + 46;
}

double Layout::laneMiddle(std::size_t i) const {
  return lanesTop + kLaneHeight * (static_cast<double>(i) + 0.5);
}

double Frame::px(double position) const {
  return kLeft + (position - x.first) / (x.last - x.first) * (kWidth - kLeft - kRight);
}

double Frame::pt(std::size_t t) const {
  // Without times, numbers are placed by their count from 1, so index 0 is at position 1.
  return px(times != nullptr ? (*times)[t] : static_cast<double>(t + 1));
}

// The offset is in whole units of the last decimal, and dividing by unit brings it to the scale of
// the ticks. Anything beyond the axis is held at its edge, which yTicks relies on when it cuts off
// very wide bands. The result is subtracted from bottom because y grows downward in SVG.
double Frame::py(double offset) const {
  const double held = std::clamp(offset / unit, y.first, y.last);
  return bottom - (held - y.first) / (y.last - y.first) * (bottom - top);
}

double Frame::pn(Number value) const { return py(offsetFrom(base, value)); }

// Subtracts as integers before converting: for base 2^60 and value 2^60 + 1 this gives 1, while
// converting each to double first would give 0.
double offsetFrom(Number base, Number value) {
  Number difference = 0;
  if (!__builtin_sub_overflow(value, base, &difference)) return static_cast<double>(difference);
  return static_cast<double>(value) - static_cast<double>(base);  // beyond 2^63 apart
}

// A base other than 0 means the tick labels are offsets, so the reader has to be told what to add
// to them.
std::string baseNote(const Frame& frame) {
  if (frame.base == 0) return "";
  return "y: " + decimalText(frame.base, frame.decimals) + " + tick";
}

// The band at index t - 1 belongs to number t: the first number has none, and a series with too
// few bands simply has none for the later numbers.
std::optional<Band> bandFor(const PlotSeries& series, std::size_t t) {
  if (t == 0 || t - 1 >= series.bands.size()) return std::nullopt;
  return series.bands[t - 1];
}

std::vector<std::size_t> countMisses(const PlotInput& input) {
  std::vector<std::size_t> counts;
  for (const PlotSeries& series : input.series) {
    std::size_t count = 0;
    // Counts over the same window that is drawn, so misses before it are left out.
    for (std::size_t t = windowBegin(input); t < input.nbrs.size(); ++t) {
      const std::optional<Band> band = bandFor(series, t);
      if (band && !holds(*band, input.nbrs[t])) ++count;
    }
    counts.push_back(count);
  }
  return counts;
}

namespace {

// The y ticks over the numbers and bands drawn, in offsets from frame.base.
Ticks yTicks(const PlotInput& input, const Frame& frame, Number least, Number greatest) {
  const double lo = offsetFrom(frame.base, least);
  const double hi = offsetFrom(frame.base, greatest);
  const double span = std::max(hi - lo, 10.0);
  double bandLo = lo;
  double bandHi = hi;
  for (const PlotSeries& series : input.series) {
    for (std::size_t t = frame.begin; t < frame.end; ++t) {
      const std::optional<Band> band = bandFor(series, t);
      if (!band) continue;
      // A band may widen the axis by at most one span on either side, so that one huge band can't
      // flatten the numbers. For numbers 100 to 140 and a band from 0 to 1000, span is 40 and the
      // axis has to cover only 60 to 180.
      bandLo = std::min(bandLo, std::max(offsetFrom(frame.base, band->lower), lo - span));
      bandHi = std::max(bandHi, std::min(offsetFrom(frame.base, band->upper), hi + span));
    }
  }
  return niceTicks(bandLo / frame.unit, bandHi / frame.unit, 8, 1.0 / frame.unit);
}

// The greatest multiple of step at or below value; value when step is not
// a whole number within range.
Number multipleBelow(Number value, double step) {
  // Written as a negation so that a NaN step is turned away too.
  if (!(step >= 1.0 && step < 0x1p62)) return value;
  const auto whole = static_cast<Number>(step);
  const Number remainder = value % whole;
  Number multiple = value - remainder;  // toward 0: no overflow
  // The remainder takes the sign of value, so a negative value was rounded up and needs one more
  // step down: -7 with step 5 gives -5, then -10.
  if (remainder < 0 && __builtin_sub_overflow(multiple, whole, &multiple)) return value;
  return multiple;
}

}  // namespace

// Needs at least one number, since the least and greatest are read without a check for an empty
// range.
Frame frameFor(const PlotInput& input, const Layout& layout) {
  Frame frame;
  frame.top = layout.plotTop;
  frame.bottom = layout.plotBottom;
  frame.end = input.nbrs.size();
  frame.begin = windowBegin(input);
  const auto drawn = std::minmax_element(
      input.nbrs.begin() + static_cast<std::ptrdiff_t>(frame.begin), input.nbrs.end());
  const Number least = *drawn.first;
  const Number greatest = *drawn.second;
  const bool exact = least > -kExactBelow && greatest < kExactBelow;
  frame.unit = std::pow(10.0, static_cast<double>(input.decimals));
  frame.decimals = input.decimals;
  frame.base = exact ? 0 : least;
  frame.y = yTicks(input, frame, least, greatest);
  if (!exact) {
    // The base on a multiple of the step, so that the ticks fall on round
    // numbers; the step stays, the span being the same.
    frame.base = multipleBelow(least, frame.y.step * frame.unit);
    frame.y = yTicks(input, frame, least, greatest);
  }
  if (input.times.size() == input.nbrs.size() && !input.times.empty()) {
    // The frame only points at the times, so input must outlive it. Times are used only when there
    // is one for each number.
    frame.times = &input.times;
    frame.x = timeTicks(input.times[frame.begin], input.times[frame.end - 1]);
  } else {
    frame.x = axisAtTheData(static_cast<double>(frame.begin + 1), static_cast<double>(frame.end));
  }
  return frame;
}

// Widest median band first: later SVG shapes cover earlier ones, so narrow bands stay visible when
// drawn in this order. A series without bands in the window counts as width 0, and equal widths
// keep their input order.
std::vector<std::size_t> drawOrder(const Frame& frame, const PlotInput& input) {
  std::vector<double> medianWidth(input.series.size(), 0.0);
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    std::vector<double> widths;
    for (std::size_t t = frame.begin; t < frame.end; ++t) {
      if (const std::optional<Band> band = bandFor(input.series[i], t)) {
        widths.push_back(static_cast<double>(widthOf(*band)));
      }
    }
    if (widths.empty()) continue;
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    // Only the middle element has to be in its sorted place. For an even count it is the upper of
    // the two: 1, 3, 5, 9 gives 5.
    std::nth_element(widths.begin(), middle, widths.end());
    medianWidth[i] = *middle;
  }
  std::vector<std::size_t> order(input.series.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return medianWidth[a] > medianWidth[b]; });
  return order;
}

std::vector<PixelColumn> pixelColumns(const Frame& frame) {
  const std::size_t shown = frame.end - frame.begin;
  // No more columns than numbers, so each column holds at least one and end - 1 below is valid.
  // Ten numbers in four columns would begin at 0, 2, 5 and 7.
  const std::size_t count = std::min(shown, kPixelColumns);
  std::vector<PixelColumn> columns;
  columns.reserve(count);
  for (std::size_t c = 0; c < count; ++c) {
    // shown is at most ten million: the products stay far inside 64 bits.
    const std::size_t begin = frame.begin + c * shown / count;
    const std::size_t end = frame.begin + (c + 1) * shown / count;
    columns.push_back({begin, end, (frame.pt(begin) + frame.pt(end - 1)) / 2});
  }
  return columns;
}

std::vector<Point> streamPoints(const Frame& frame, const std::vector<PixelColumn>& columns,
                                const std::vector<Number>& nbrs) {
  std::vector<Point> points;
  for (const PixelColumn& column : columns) {
    std::size_t least = column.begin;
    std::size_t greatest = column.begin;
    for (std::size_t t = column.begin; t < column.end; ++t) {
      if (nbrs[t] < nbrs[least]) least = t;
      if (nbrs[t] > nbrs[greatest]) greatest = t;
    }
    // The lowest and highest go in the order they occurred, so spikes survive and the line keeps
    // its direction: 5, 9, 2, 4 gives 9, then 2. A column of equal numbers gives one point.
    points.push_back({column.x, frame.pn(nbrs[std::min(least, greatest)])});
    if (nbrs[least] != nbrs[greatest]) {
      points.push_back({column.x, frame.pn(nbrs[std::max(least, greatest)])});
    }
  }
  return points;
}

std::vector<std::vector<Point>> ribbonOutlines(const Frame& frame,
                                               const std::vector<PixelColumn>& columns,
                                               const PlotSeries& series) {
  // The extent of the bands in each column; unset where it has none.
  std::vector<std::optional<Band>> extents;
  for (const PixelColumn& column : columns) {
    std::optional<Band> extent;
    for (std::size_t t = column.begin; t < column.end; ++t) {
      const std::optional<Band> band = bandFor(series, t);
      if (!band) continue;
      if (!extent) extent = band;
      extent->lower = std::min(extent->lower, band->lower);
      extent->upper = std::max(extent->upper, band->upper);
    }
    extents.push_back(extent);
  }
  std::vector<std::vector<Point>> outlines;
  for (std::size_t c = 0; c < columns.size();) {
    if (!extents[c]) {
      ++c;
      continue;
    }
    // A column without a band ends the run, so a gap splits the ribbon into separate outlines
    // instead of being bridged.
    std::size_t runEnd = c;
    while (runEnd < columns.size() && extents[runEnd]) ++runEnd;
    std::vector<Point>& outline = outlines.emplace_back();
    for (std::size_t s = c; s < runEnd; ++s) {
      outline.push_back({columns[s].x, frame.pn(extents[s]->upper)});
    }
    // Back along the lower edge from right to left, so the outline closes without crossing itself.
    // Testing before the decrement lets the unsigned index reach c even when c is 0.
    for (std::size_t s = runEnd; s-- > c;) {
      outline.push_back({columns[s].x, frame.pn(extents[s]->lower)});
    }
    c = runEnd;
  }
  return outlines;
}

std::vector<double> missMarks(const std::vector<PixelColumn>& columns, const PlotInput& input,
                              const PlotSeries& series) {
  std::vector<double> marks;
  for (const PixelColumn& column : columns) {
    for (std::size_t t = column.begin; t < column.end; ++t) {
      const std::optional<Band> band = bandFor(series, t);
      if (band && !holds(*band, input.nbrs[t])) {
        marks.push_back(column.x);
        // One mark per column is enough, so there can be fewer marks than countMisses reports.
        break;
      }
    }
  }
  return marks;
}

std::vector<LegendEntry> legendEntries(const PlotInput& input,
                                       const std::vector<std::size_t>& missCounts) {
  std::vector<LegendEntry> entries;
  double x = kLeft + 90;
  std::size_t row = 0;
  const std::vector<std::string> labels = seriesLabels(input);
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    const std::string label = labels[i] + " (" + std::to_string(missCounts[i]) + " missed)";
    // An estimate from the byte length of the escaped text: 20 bytes take 44 + 140 = 184.
    const double width = 44 + 7.0 * static_cast<double>(xmlEscaped(label).size());
    // An entry already at the left edge is not moved again, so one wider than the row stays there
    // instead of leaving an empty row above it.
    if (x + width > kWidth - kRight && x > kLeft) {
      x = kLeft;
      ++row;
    }
    entries.push_back({x, row, label});
    x += width;
  }
  return entries;
}

std::vector<std::string> seriesLabels(const PlotInput& input) {
  std::vector<std::string> commands;
  for (const PlotSeries& series : input.series) commands.push_back(series.label);
  return legendLabels(commands);
}

}  // namespace bandscore
