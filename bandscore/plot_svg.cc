#include "bandscore/plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "bandscore/nice_ticks.h"
#include "bandscore/score.h"

namespace bandscore {

namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 96;
constexpr double kRight = 24;
constexpr double kPlotHeight = 380;  // the area of the stream and its bands
constexpr double kLaneHeight = 14;   // one lane of miss marks a program
constexpr double kLegendRow = 20;

// Where everything goes: the title, the legend rows, the plot, the lanes of
// miss marks (one a program) and the x axis under them.
struct Layout {
  double legendTop = 44;
  double plotTop = 0;
  double plotBottom = 0;
  double lanesTop = 0;
  double lanesBottom = 0;
  double height = 0;

  Layout(std::size_t legendRows, std::size_t lanes) {
    plotTop = legendTop + kLegendRow * static_cast<double>(legendRows) + 6;
    plotBottom = plotTop + kPlotHeight;
    lanesTop = plotBottom + 8;
    lanesBottom = lanesTop + kLaneHeight * static_cast<double>(lanes);
    height = lanesBottom + 46;
  }
  double laneMiddle(std::size_t i) const {
    return lanesTop + kLaneHeight * (static_cast<double>(i) + 0.5);
  }
};

// The drawn part of the stream, and how numbers map to the picture.
struct Frame {
  std::size_t begin = 0;  // index of the first drawn number
  std::size_t end = 0;
  Ticks x;
  Ticks y;
  double top = 0;
  double bottom = 0;

  double px(double position) const {
    return kLeft + (position - x.first) / (x.last - x.first) * (kWidth - kLeft - kRight);
  }
  double pt(std::size_t t) const { return px(static_cast<double>(t + 1)); }
  double py(double value) const {
    const double held = std::clamp(value, y.first, y.last);
    return bottom - (held - y.first) / (y.last - y.first) * (bottom - top);
  }
};

std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

std::string tickLabel(double value) {
  char text[32];
  if (std::fabs(value) < 1e7) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.3g", value);
  }
  return text;
}

// The name a picture shows: the last part of a path.
std::string shortName(const std::string& label) {
  const std::size_t slash = label.rfind('/');
  return slash == std::string::npos ? label : label.substr(slash + 1);
}

// The band that predicted nbrs[t], if the series has one.
std::optional<Band> bandFor(const PlotSeries& series, std::size_t t) {
  if (t == 0 || t - 1 >= series.bands.size()) return std::nullopt;
  return series.bands[t - 1];
}

// The first number drawn.
std::size_t windowBegin(const PlotInput& input) {
  const std::size_t count = input.nbrs.size();
  return count - std::min(count, std::max<std::size_t>(input.points, 2));
}

// For each series, the drawn numbers its bands missed.
std::vector<std::size_t> countMisses(const PlotInput& input) {
  std::vector<std::size_t> counts;
  for (const PlotSeries& series : input.series) {
    std::size_t count = 0;
    for (std::size_t t = windowBegin(input); t < input.nbrs.size(); ++t) {
      const std::optional<Band> band = bandFor(series, t);
      if (band && !holds(*band, input.nbrs[t])) ++count;
    }
    counts.push_back(count);
  }
  return counts;
}

// The vertical range: the drawn numbers, widened by the bands but by no more
// than the numbers' own span on each side, so that one huge band does not
// flatten the stream into a line.
Frame frameFor(const PlotInput& input, const Layout& layout) {
  Frame frame;
  frame.top = layout.plotTop;
  frame.bottom = layout.plotBottom;
  frame.end = input.nbrs.size();
  frame.begin = windowBegin(input);
  double lo = static_cast<double>(input.nbrs[frame.begin]);
  double hi = lo;
  for (std::size_t t = frame.begin; t < frame.end; ++t) {
    lo = std::min(lo, static_cast<double>(input.nbrs[t]));
    hi = std::max(hi, static_cast<double>(input.nbrs[t]));
  }
  const double span = std::max(hi - lo, 10.0);
  double bandLo = lo;
  double bandHi = hi;
  for (const PlotSeries& series : input.series) {
    for (std::size_t t = frame.begin; t < frame.end; ++t) {
      const std::optional<Band> band = bandFor(series, t);
      if (!band) continue;
      bandLo = std::min(bandLo, std::max(static_cast<double>(band->lower), lo - span));
      bandHi = std::max(bandHi, std::min(static_cast<double>(band->upper), hi + span));
    }
  }
  frame.y = niceTicks(bandLo, bandHi, 8, 1.0);
  frame.x =
      niceTicks(static_cast<double>(frame.begin + 1), static_cast<double>(frame.end), 10, 1.0);
  return frame;
}

std::string line(double x1, double y1, double x2, double y2, const std::string& style) {
  return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
         "\" y2=\"" + number(y2) + "\" " + style + "/>\n";
}

std::string text(double x, double y, const std::string& anchor, const std::string& content) {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">" +
         content + "</text>\n";
}

std::string axes(const Frame& frame, const Layout& layout) {
  const double plotRight = kWidth - kRight;
  std::string out = "<g class=\"axes\" font-size=\"12\" fill=\"#333\">\n";
  for (double mark : frame.y.marks) {
    const double y = frame.py(mark);
    out += line(kLeft, y, plotRight, y, "stroke=\"#e6e6e6\"");
    out += text(kLeft - 8, y + 4, "end", tickLabel(mark));
  }
  for (double mark : frame.x.marks) {
    const double x = frame.px(mark);
    out += line(x, layout.plotTop, x, layout.plotBottom, "stroke=\"#f0f0f0\"");
    out += line(x, layout.lanesBottom, x, layout.lanesBottom + 5, "stroke=\"#333\"");
    out += text(x, layout.lanesBottom + 19, "middle", tickLabel(mark));
  }
  out += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(layout.plotTop) + "\" width=\"" +
         number(plotRight - kLeft) + "\" height=\"" + number(layout.plotBottom - layout.plotTop) +
         "\" fill=\"none\" stroke=\"#333\"/>\n";
  out += line(kLeft, layout.lanesBottom, plotRight, layout.lanesBottom, "stroke=\"#333\"");
  out += text((kLeft + plotRight) / 2, layout.height - 8, "middle", "position in the stream");
  out += "<text transform=\"translate(16 " + number((layout.plotTop + layout.plotBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">number</text>\n";
  return out + "</g>\n";
}

// One path: a closed outline for each run of consecutive bands.
std::string ribbon(const Frame& frame, const PlotSeries& series, std::size_t i) {
  std::string d;
  std::size_t t = frame.begin;
  while (t < frame.end) {
    if (!bandFor(series, t)) {
      ++t;
      continue;
    }
    std::size_t runEnd = t;
    while (runEnd < frame.end && bandFor(series, runEnd)) ++runEnd;
    for (std::size_t s = t; s < runEnd; ++s) {
      d += (s == t ? "M" : "L") + number(frame.pt(s)) + " " +
           number(frame.py(static_cast<double>(bandFor(series, s)->upper))) + " ";
    }
    for (std::size_t s = runEnd; s-- > t;) {
      d += "L" + number(frame.pt(s)) + " " +
           number(frame.py(static_cast<double>(bandFor(series, s)->lower))) + " ";
    }
    d += "Z ";
    t = runEnd;
  }
  if (!d.empty()) d.pop_back();
  const std::string colour = seriesColour(i);
  return "<path class=\"ribbon\" data-program=\"" + xmlEscaped(series.label) + "\" d=\"" + d +
         "\" fill=\"" + colour + "\" fill-opacity=\"0.22\" stroke=\"" + colour +
         "\" stroke-opacity=\"0.6\" stroke-width=\"0.8\" stroke-linejoin=\"round\"/>\n";
}

std::string streamLine(const Frame& frame, const std::vector<Number>& nbrs) {
  std::string points;
  for (std::size_t t = frame.begin; t < frame.end; ++t) {
    points += number(frame.pt(t)) + "," + number(frame.py(static_cast<double>(nbrs[t]))) + " ";
  }
  if (!points.empty()) points.pop_back();
  return "<polyline class=\"stream\" points=\"" + points +
         "\" fill=\"none\" stroke=\"#222\" stroke-width=\"1.3\" stroke-linejoin=\"round\"/>\n";
}

// The lane of series i under the plot: a mark at each number its band
// missed.
std::string misses(const Frame& frame, const Layout& layout, const PlotInput& input,
                   std::size_t i) {
  const PlotSeries& series = input.series[i];
  const std::string colour = seriesColour(i);
  const double middle = layout.laneMiddle(i);
  std::string out = "<g class=\"misses\" data-program=\"" + xmlEscaped(series.label) + "\">\n";
  out += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(middle - kLaneHeight / 2 + 1) +
         "\" width=\"" + number(kWidth - kLeft - kRight) + "\" height=\"" +
         number(kLaneHeight - 2) + "\" fill=\"" + (i % 2 == 0 ? "#f5f5f5" : "#fafafa") + "\"/>\n";
  std::string name = xmlEscaped(shortName(series.label));
  if (name.size() > 15) name = name.substr(0, 14) + "~";
  out += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(middle + 3.5) +
         "\" text-anchor=\"end\" font-size=\"10\" fill=\"" + colour + "\">" + name + "</text>\n";
  for (std::size_t t = frame.begin; t < frame.end; ++t) {
    const std::optional<Band> band = bandFor(series, t);
    if (!band || holds(*band, input.nbrs[t])) continue;
    const double x = frame.pt(t);
    out += "<rect class=\"miss\" x=\"" + number(x - 1) + "\" y=\"" +
           number(middle - kLaneHeight / 2 + 2) + "\" width=\"2\" height=\"" +
           number(kLaneHeight - 4) + "\" fill=\"" + colour + "\"/>\n";
  }
  return out + "</g>\n";
}

struct LegendEntry {
  double x = 0;
  std::size_t row = 0;
  std::string label;
};

// The legend: the stream first, then one entry a series, in rows that fit
// the width (about 7 pixels a character).
std::vector<LegendEntry> legendEntries(const PlotInput& input,
                                       const std::vector<std::size_t>& missCounts) {
  std::vector<LegendEntry> entries;
  double x = kLeft + 90;
  std::size_t row = 0;
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    const std::string label = xmlEscaped(shortName(input.series[i].label)) + " (" +
                              std::to_string(missCounts[i]) + " missed)";
    const double width = 44 + 7.0 * static_cast<double>(label.size());
    if (x + width > kWidth - kRight && x > kLeft) {
      x = kLeft;
      ++row;
    }
    entries.push_back({x, row, label});
    x += width;
  }
  return entries;
}

std::string legend(const std::vector<LegendEntry>& entries, const Layout& layout) {
  std::string out = "<g class=\"legend\" font-size=\"12\" fill=\"#222\">\n";
  const double y0 = layout.legendTop + 8;
  out += line(kLeft, y0, kLeft + 22, y0, "stroke=\"#222\" stroke-width=\"1.3\"");
  out += text(kLeft + 28, y0 + 4, "start", "stream");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string colour = seriesColour(i);
    const double x = entries[i].x;
    const double y = y0 + kLegendRow * static_cast<double>(entries[i].row);
    out += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 7) +
           "\" width=\"22\" height=\"14\" fill=\"" + colour + "\" fill-opacity=\"0.22\" stroke=\"" +
           colour + "\"/>\n";
    out += text(x + 28, y + 4, "start", entries[i].label);
  }
  return out + "</g>\n";
}

// Draw order: the widest bands first, so that narrow ones stay visible.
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
    std::nth_element(widths.begin(), middle, widths.end());
    medianWidth[i] = *middle;
  }
  std::vector<std::size_t> order(input.series.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return medianWidth[a] > medianWidth[b]; });
  return order;
}

std::string header(double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         number(kWidth) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(kWidth) +
         " " + number(height) +
         "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

}  // namespace

std::string seriesColour(std::size_t i) {
  static const char* const palette[] = {"#1f77b4", "#e6550d", "#2ca02c", "#9467bd",
                                        "#d62728", "#8c564b", "#e377c2", "#17becf"};
  return palette[i % (sizeof palette / sizeof palette[0])];
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default: {
        const unsigned char byte = static_cast<unsigned char>(c);
        out += byte >= 0x20 && byte < 0x7f ? c : '?';
      }
    }
  }
  return out;
}

std::string plotSvg(const PlotInput& input) {
  if (input.nbrs.empty()) return header(Layout(1, 0).height) + "</svg>\n";

  // The legend shows the miss counts, and its rows set the layout.
  const std::vector<std::size_t> missCounts = countMisses(input);
  const std::vector<LegendEntry> entries = legendEntries(input, missCounts);
  const Layout layout(entries.empty() ? 1 : entries.back().row + 1, input.series.size());
  const Frame frame = frameFor(input, layout);

  std::string out = header(layout.height);
  const std::size_t shown = frame.end - frame.begin;
  out += "<text x=\"" + number(kLeft) +
         "\" y=\"26\" font-size=\"16\" font-weight=\"bold\" fill=\"#222\">" +
         xmlEscaped(input.title) + ": the last " + std::to_string(shown) + " of " +
         std::to_string(input.nbrs.size()) + " numbers</text>\n";
  out += axes(frame, layout);
  out += "<defs><clipPath id=\"plot\"><rect x=\"" + number(kLeft) + "\" y=\"" +
         number(layout.plotTop) + "\" width=\"" + number(kWidth - kLeft - kRight) + "\" height=\"" +
         number(kPlotHeight) + "\"/></clipPath></defs>\n";
  out += "<g clip-path=\"url(#plot)\">\n";
  for (std::size_t i : drawOrder(frame, input)) out += ribbon(frame, input.series[i], i);
  out += streamLine(frame, input.nbrs);
  out += "</g>\n";
  for (std::size_t i = 0; i < input.series.size(); ++i) out += misses(frame, layout, input, i);
  out += legend(entries, layout);
  return out + "</svg>\n";
}

}  // namespace bandscore
