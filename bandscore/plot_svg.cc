/*
 * Turns a run's numbers and bands into one SVG document by appending strings. The steps depend on
 * each other: the miss counts go into the legend, the legend's rows set the layout, the layout
 * sets the frame, and the frame sets the pixel columns. Small helpers then each return one
 * fragment built from those values and keep no state between calls. SVG paints later elements over
 * earlier ones, so the order of appending is the stacking order: background, title, axes, ribbons,
 * stream line, miss lanes, legend. A series' index gives its ribbon, lane and legend swatch the
 * same colour.
 */
#include "bandscore/plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bandscore/legend_labels.h"
#include "bandscore/plot_geometry.h"
#include "bandscore/svg_writer.h"
#include "bandscore/time_ticks.h"

namespace bandscore {

namespace {

// A mark's value with as many decimals as the step between marks needs.
std::string tickLabel(double value, double step) {
  // The longest text fits: a sign, 8 digits (a value just under 1e7 can round up to it), a point,
  // 18 decimals and the closing null make 29.
  char text[32];
  if (std::fabs(value) < 1e7) {
    // A step of 0.02 has -log10 of about 1.7, so 2 decimals. The 1e-9 keeps a step such as 0.001
    // at 3 when the logarithm comes out a hair above it.
    const int decimals =
        step >= 1 ? 0 : std::min(18, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  } else {
    // From 1e7 on, three significant digits keep the label narrow: 12500000 becomes 1.25e+07.
    std::snprintf(text, sizeof text, "%.3g", value);
  }
  return text;
}

std::string line(double x1, double y1, double x2, double y2, const char* colour) {
  return SvgElement("line")
      .set("x1", x1)
      .set("y1", y1)
      .set("x2", x2)
      .set("y2", y2)
      .set("stroke", colour)
      .empty();
}

// y is the baseline of the letters, so callers add about 4 to centre a label on a line or swatch.
std::string text(double x, double y, const char* anchor, const std::string& content) {
  return SvgElement("text").set("x", x).set("y", y).set("text-anchor", anchor).withText(content);
}

// What the x axis reads in.
std::string xAxisName(const PlotInput& input, const Frame& frame) {
  if (frame.times == nullptr) return "position in the stream";
  const std::string name = input.timeName + " (UTC)";
  // Marks of seconds show no date: the axis says it.
  if (frame.x.step >= 60 || frame.x.marks.empty()) return name;
  // 86400 seconds is one day: the start of the axis is labelled as a mark on an axis with daily
  // steps would be.
  return name + ", from " + timeTickLabel(frame.x.first, 86400);
}

std::string axes(const PlotInput& input, const Frame& frame, const Layout& layout) {
  const double plotRight = kWidth - kRight;
  std::string out =
      SvgElement("g").set("class", "axes").set("font-size", "12").set("fill", "#333").start();
  for (double mark : frame.y.marks) {
    // Marks are in the data's units but py takes units of 1/unit: with 2 decimals unit is 100, and
    // a mark of 1.5 is placed at offset 150. The label below keeps the unscaled mark.
    const double y = frame.py(mark * frame.unit);
    out += line(kLeft, y, plotRight, y, "#e6e6e6");
    out += text(kLeft - 8, y + 4, "end", tickLabel(mark, frame.y.step));
  }
  for (double mark : frame.x.marks) {
    const double x = frame.px(mark);
    out += line(x, layout.plotTop, x, layout.plotBottom, "#f0f0f0");
    // The x axis lies under the miss lanes, so the short tick and its label start at lanesBottom
    // while the grid line stays within the plot.
    out += line(x, layout.lanesBottom, x, layout.lanesBottom + 5, "#333");
    const std::string label =
        frame.times != nullptr ? timeTickLabel(mark, frame.x.step) : tickLabel(mark, frame.x.step);
    out += text(x, layout.lanesBottom + 19, "middle", label);
  }
  // The note is empty unless the y labels are offsets from a base; without it those labels could
  // not be read back as numbers.
  if (const std::string note = baseNote(frame); !note.empty()) {
    out += text(4, layout.lanesBottom + 38, "start", note);
  }
  // Drawn after the grid lines so that they do not cover the border.
  out += SvgElement("rect")
             .set("x", kLeft)
             .set("y", layout.plotTop)
             .set("width", plotRight - kLeft)
             .set("height", layout.plotBottom - layout.plotTop)
             .set("fill", "none")
             .set("stroke", "#333")
             .empty();
  out += line(kLeft, layout.lanesBottom, plotRight, layout.lanesBottom, "#333");
  out += text((kLeft + plotRight) / 2, layout.height - 8, "middle", xAxisName(input, frame));
  // The translation comes first, so the text turns about its own anchor at mid-height of the plot;
  // swapped, the rotation would also turn the translation and move the text away.
  out +=
      SvgElement("text")
          .set("transform", "translate(16 " + svgNumber((layout.plotTop + layout.plotBottom) / 2) +
                                ") rotate(-90)")
          .set("text-anchor", "middle")
          .withText("number");
  return out + end("g");
}

std::string pointPair(const Point& point, const char* between) {
  return svgNumber(point.x) + between + svgNumber(point.y);
}

// One path: a closed outline for each run of columns with bands.
std::string ribbon(const Frame& frame, const std::vector<PixelColumn>& columns,
                   const PlotSeries& series, std::size_t i) {
  // Each outline becomes its own M ... L ... Z subpath, so columns without bands stay open between
  // two runs instead of being bridged.
  std::string d;
  for (const std::vector<Point>& outline : ribbonOutlines(frame, columns, series)) {
    for (std::size_t p = 0; p < outline.size(); ++p) {
      d += (p == 0 ? "M" : "L") + pointPair(outline[p], " ") + " ";
    }
    d += "Z ";
  }
  // Drops the trailing space. A series without bands leaves d empty, where pop_back would be
  // undefined; its path element is still written, so each series keeps one ribbon element.
  if (!d.empty()) d.pop_back();
  const std::string colour = seriesColour(i);
  return SvgElement("path")
      .set("class", "ribbon")
      .set("data-program", series.label)
      .set("d", d)
      .set("fill", colour)
      .set("fill-opacity", "0.22")
      .set("stroke", colour)
      .set("stroke-opacity", "0.6")
      .set("stroke-width", "0.8")
      .set("stroke-linejoin", "round")
      .empty();
}

std::string streamLine(const Frame& frame, const std::vector<PixelColumn>& columns,
                       const std::vector<Number>& nbrs) {
  std::string points;
  for (const Point& point : streamPoints(frame, columns, nbrs)) {
    points += pointPair(point, ",") + " ";
  }
  if (!points.empty()) points.pop_back();
  return SvgElement("polyline")
      .set("class", "stream")
      .set("points", points)
      .set("fill", "none")
      .set("stroke", "#222")
      .set("stroke-width", "1.3")
      .set("stroke-linejoin", "round")
      .empty();
}

// The lane of series i under the plot: a mark at each column where its band
// missed.
std::string misses(const std::vector<PixelColumn>& columns, const Layout& layout,
                   const PlotInput& input, std::size_t i, const std::string& name) {
  const PlotSeries& series = input.series[i];
  const std::string colour = seriesColour(i);
  const double middle = layout.laneMiddle(i);
  std::string out =
      SvgElement("g").set("class", "misses").set("data-program", series.label).start();
  // The background is 12 high in a lane of 14, leaving a gap of 1 above and below that separates
  // neighbouring lanes.
  out += SvgElement("rect")
             .set("x", kLeft)
             .set("y", middle - kLaneHeight / 2 + 1)
             .set("width", kWidth - kLeft - kRight)
             .set("height", kLaneHeight - 2)
             .set("fill", i % 2 == 0 ? "#f5f5f5" : "#fafafa")
             .empty();
  // Shows the name made for the narrow left margin, ending 6 short of the plot, while data-program
  // above carries the series' own label.
  out += SvgElement("text")
             .set("x", kLeft - 6)
             .set("y", middle + 3.5)
             .set("text-anchor", "end")
             .set("font-size", "10")
             .set("fill", colour)
             .withText(name);
  for (double x : missMarks(columns, input, series)) {
    // The mark is 2 wide, so x - 1 centres it on its column's x.
    out += SvgElement("rect")
               .set("class", "miss")
               .set("x", x - 1)
               .set("y", middle - kLaneHeight / 2 + 2)
               .set("width", "2")
               .set("height", kLaneHeight - 4)
               .set("fill", colour)
               .empty();
  }
  return out + end("g");
}

std::string legend(const std::vector<LegendEntry>& entries, const Layout& layout) {
  std::string out =
      SvgElement("g").set("class", "legend").set("font-size", "12").set("fill", "#222").start();
  const double y0 = layout.legendTop + 8;
  out += SvgElement("line")
             .set("x1", kLeft)
             .set("y1", y0)
             .set("x2", kLeft + 22)
             .set("y2", y0)
             .set("stroke", "#222")
             .set("stroke-width", "1.3")
             .empty();
  // The stream's entry is drawn here, at a fixed place in the first row; entries holds only the
  // series, so entries[i] belongs to series i.
  out += text(kLeft + 28, y0 + 4, "start", "stream");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string colour = seriesColour(i);
    const double x = entries[i].x;
    // Rows count from 0: with legendTop at 44, y0 is 52 and row 1 lies at 72.
    const double y = y0 + kLegendRow * static_cast<double>(entries[i].row);
    out += SvgElement("rect")
               .set("x", x)
               .set("y", y - 7)
               .set("width", "22")
               .set("height", "14")
               .set("fill", colour)
               .set("fill-opacity", "0.22")
               .set("stroke", colour)
               .empty();
    out += text(x + 28, y + 4, "start", entries[i].label);
  }
  return out + end("g");
}

// Leaves the svg element open, so the caller must append its end tag. The viewBox equals width and
// height, which makes one unit one pixel.
std::string header(double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         SvgElement("svg")
             .set("xmlns", "http://www.w3.org/2000/svg")
             .set("width", kWidth)
             .set("height", height)
             .set("viewBox", "0 0 " + svgNumber(kWidth) + " " + svgNumber(height))
             .set("font-family", "DejaVu Sans, Arial, Helvetica, sans-serif")
             .start() +
         SvgElement("rect").set("width", "100%").set("height", "100%").set("fill", "white").empty();
}

std::string title(const PlotInput& input, const Frame& frame) {
  // Counts what the frame draws, which can be fewer than input.points when the stream is short.
  const std::size_t shown = frame.end - frame.begin;
  return SvgElement("text")
      .set("x", kLeft)
      .set("y", 26)
      .set("font-size", "16")
      .set("font-weight", "bold")
      .set("fill", "#222")
      .withText(input.title + ": the last " + std::to_string(shown) + " of " +
                std::to_string(input.nbrs.size()) + " numbers");
}

// The id must match the url(#plot) that plotSvg puts on the group of ribbons and stream line.
// Strokes are centred on their path, so one held at the edge of the y axis would otherwise spill
// over the border.
std::string clipPath(const Layout& layout) {
  return "<defs>" + SvgElement("clipPath").set("id", "plot").start() +
         SvgElement("rect")
             .set("x", kLeft)
             .set("y", layout.plotTop)
             .set("width", kWidth - kLeft - kRight)
             .set("height", kPlotHeight)
             .empty() +
         end("clipPath") + "</defs>\n";
}

}  // namespace

std::string seriesColour(std::size_t i) {
  // Far apart in hue and lightness, the first five most of all (the
  // default programs): blue, orange, green, purple, magenta, then brown,
  // teal and olive.
  static const char* const palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd",
                                        "#e7298a", "#8c564b", "#17becf", "#bcbd22"};
  // Colours repeat after eight series: series 8 is drawn in the blue of series 0.
  return palette[i % (sizeof palette / sizeof palette[0])];
}

std::string plotSvg(const PlotInput& input) {
  // Without numbers there is no range to frame, so the result is a blank page sized for one legend
  // row and no lanes.
  if (input.nbrs.empty()) return header(Layout(1, 0).height) + end("svg");

  // The legend shows the miss counts, and its rows set the layout.
  const std::vector<std::size_t> missCounts = countMisses(input);
  const std::vector<LegendEntry> entries = legendEntries(input, missCounts);
  // Takes the last entry's row as the greatest, so entries must come in row order: a last row of 2
  // means 3 rows. Without series one row remains for the stream.
  const Layout layout(entries.empty() ? 1 : entries.back().row + 1, input.series.size());
  const Frame frame = frameFor(input, layout);
  // Ribbons, stream line and miss marks share these columns, which keeps them aligned in x.
  const std::vector<PixelColumn> columns = pixelColumns(frame);

  std::string out = header(layout.height) + title(input, frame) + axes(input, frame, layout);
  out += clipPath(layout);
  out += SvgElement("g").set("clip-path", "url(#plot)").start();
  // i is the series' index in the input, not its place in the draw order, so its colour still
  // matches its lane and legend entry.
  for (std::size_t i : drawOrder(frame, input)) out += ribbon(frame, columns, input.series[i], i);
  out += streamLine(frame, columns, input.nbrs);
  out += end("g");
  // The loop reads lanes[i] for each series, so there must be one name a series, in input order.
  const std::vector<std::string> lanes = laneLabels(seriesLabels(input), 15);
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    out += misses(columns, layout, input, i, lanes[i]);
  }
  out += legend(entries, layout);
  return out + end("svg");
}

}  // namespace bandscore
