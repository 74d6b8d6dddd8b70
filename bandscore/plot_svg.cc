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
constexpr double kHeight = 560;
constexpr double kLeft = 84;
constexpr double kRight = 24;
constexpr double kTop = 78;
constexpr double kBottom = 52;

// The drawn part of the stream, and how numbers map to the picture.
struct Frame {
  std::size_t begin = 0;  // index of the first drawn number
  std::size_t end = 0;
  Ticks x;
  Ticks y;

  double px(std::size_t t) const {
    const double position = static_cast<double>(t + 1);
    return kLeft + (position - x.first) / (x.last - x.first) * (kWidth - kLeft - kRight);
  }
  double py(double value) const {
    const double held = std::clamp(value, y.first, y.last);
    return kHeight - kBottom - (held - y.first) / (y.last - y.first) * (kHeight - kTop - kBottom);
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

// The band that predicted nbrs[t], if the series has one.
std::optional<Band> bandFor(const PlotSeries& series, std::size_t t) {
  if (t == 0 || t - 1 >= series.bands.size()) return std::nullopt;
  return series.bands[t - 1];
}

// The vertical range: the drawn numbers, widened by the bands but by no more
// than the numbers' own span on each side, so that one huge band does not
// flatten the stream into a line.
Frame frameFor(const PlotInput& input) {
  Frame frame;
  frame.end = input.nbrs.size();
  frame.begin = frame.end - std::min(frame.end, std::max<std::size_t>(input.points, 2));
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
  frame.x = niceTicks(static_cast<double>(frame.begin + 1), static_cast<double>(frame.end), 10,
                      1.0);
  return frame;
}

std::string axes(const Frame& frame) {
  const double plotRight = kWidth - kRight;
  const double plotBottom = kHeight - kBottom;
  std::string out = "<g class=\"axes\" font-size=\"12\" fill=\"#333\">\n";
  for (double mark : frame.y.marks) {
    const std::string y = number(frame.py(mark));
    out += "<line x1=\"" + number(kLeft) + "\" y1=\"" + y + "\" x2=\"" + number(plotRight) +
           "\" y2=\"" + y + "\" stroke=\"#e4e4e4\"/>\n";
    out += "<text x=\"" + number(kLeft - 8) + "\" y=\"" + y +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + tickLabel(mark) + "</text>\n";
  }
  for (double mark : frame.x.marks) {
    const double x = kLeft + (mark - frame.x.first) / (frame.x.last - frame.x.first) *
                                 (kWidth - kLeft - kRight);
    out += "<line x1=\"" + number(x) + "\" y1=\"" + number(plotBottom) + "\" x2=\"" + number(x) +
           "\" y2=\"" + number(plotBottom + 5) + "\" stroke=\"#333\"/>\n";
    out += "<text x=\"" + number(x) + "\" y=\"" + number(plotBottom + 19) +
           "\" text-anchor=\"middle\">" + tickLabel(mark) + "</text>\n";
  }
  out += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" +
         number(plotRight - kLeft) + "\" height=\"" + number(plotBottom - kTop) +
         "\" fill=\"none\" stroke=\"#333\"/>\n";
  out += "<text x=\"" + number((kLeft + plotRight) / 2) + "\" y=\"" + number(kHeight - 10) +
         "\" text-anchor=\"middle\">position in the stream</text>\n";
  out += "<text transform=\"translate(16 " + number((kTop + plotBottom) / 2) +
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
      d += (s == t ? "M" : "L") + number(frame.px(s)) + " " +
           number(frame.py(static_cast<double>(bandFor(series, s)->upper))) + " ";
    }
    for (std::size_t s = runEnd; s-- > t;) {
      d += "L" + number(frame.px(s)) + " " +
           number(frame.py(static_cast<double>(bandFor(series, s)->lower))) + " ";
    }
    d += "Z ";
    t = runEnd;
  }
  if (!d.empty()) d.pop_back();
  const std::string colour = seriesColour(i);
  return "<path class=\"ribbon\" data-program=\"" + xmlEscaped(series.label) + "\" d=\"" + d +
         "\" fill=\"" + colour + "\" fill-opacity=\"0.2\" stroke=\"" + colour +
         "\" stroke-opacity=\"0.55\" stroke-width=\"0.8\" stroke-linejoin=\"round\"/>\n";
}

std::string streamLine(const Frame& frame, const std::vector<Number>& nbrs) {
  std::string points;
  for (std::size_t t = frame.begin; t < frame.end; ++t) {
    points += number(frame.px(t)) + "," + number(frame.py(static_cast<double>(nbrs[t]))) + " ";
  }
  if (!points.empty()) points.pop_back();
  return "<polyline class=\"stream\" points=\"" + points +
         "\" fill=\"none\" stroke=\"#222\" stroke-width=\"1.3\" stroke-linejoin=\"round\"/>\n";
}

// A small ring on each number the series' band missed.
std::string misses(const Frame& frame, const PlotInput& input, std::size_t i,
                   std::size_t& count) {
  const PlotSeries& series = input.series[i];
  std::string out = "<g class=\"misses\" data-program=\"" + xmlEscaped(series.label) +
                    "\" fill=\"none\" stroke=\"" + seriesColour(i) + "\" stroke-width=\"1.6\">\n";
  for (std::size_t t = frame.begin; t < frame.end; ++t) {
    const std::optional<Band> band = bandFor(series, t);
    if (!band || holds(*band, input.nbrs[t])) continue;
    ++count;
    const double radius = 3.0 + 1.6 * static_cast<double>(i);
    out += "<circle cx=\"" + number(frame.px(t)) + "\" cy=\"" +
           number(frame.py(static_cast<double>(input.nbrs[t]))) + "\" r=\"" + number(radius) +
           "\"/>\n";
  }
  return out + "</g>\n";
}

std::string legend(const PlotInput& input, const std::vector<std::size_t>& missCounts) {
  std::string out = "<g class=\"legend\" font-size=\"12\" fill=\"#222\">\n";
  double x = kLeft;
  const double y = 52;
  out += "<line x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x + 22) +
         "\" y2=\"" + number(y) + "\" stroke=\"#222\" stroke-width=\"1.3\"/>\n";
  out += "<text x=\"" + number(x + 28) + "\" y=\"" + number(y + 4) + "\">stream</text>\n";
  x += 90;
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    const std::string colour = seriesColour(i);
    const std::string label = xmlEscaped(input.series[i].label) + "  (" +
                              std::to_string(missCounts[i]) + " missed)";
    out += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 7) +
           "\" width=\"22\" height=\"14\" fill=\"" + colour + "\" fill-opacity=\"0.2\" stroke=\"" +
           colour + "\"/>\n";
    out += "<circle cx=\"" + number(x + 11) + "\" cy=\"" + number(y) + "\" r=\"3.5\" fill=\"none\" stroke=\"" +
           colour + "\" stroke-width=\"1.6\"/>\n";
    out += "<text x=\"" + number(x + 28) + "\" y=\"" + number(y + 4) + "\">" + label + "</text>\n";
    x += 40 + 7.0 * static_cast<double>(label.size());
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
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    medianWidth[i] = widths[widths.size() / 2];
  }
  std::vector<std::size_t> order(input.series.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return medianWidth[a] > medianWidth[b]; });
  return order;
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
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: {
        const unsigned char byte = static_cast<unsigned char>(c);
        out += byte >= 0x20 && byte < 0x7f ? c : '?';
      }
    }
  }
  return out;
}

std::string plotSvg(const PlotInput& input) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
      number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
      "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  if (input.nbrs.empty()) return out + "</svg>\n";

  const Frame frame = frameFor(input);
  const std::size_t shown = frame.end - frame.begin;
  out += "<text x=\"" + number(kLeft) + "\" y=\"26\" font-size=\"16\" font-weight=\"bold\" fill=\"#222\">" +
         xmlEscaped(input.title) + ": the last " + std::to_string(shown) + " of " +
         std::to_string(input.nbrs.size()) + " numbers</text>\n";
  out += axes(frame);
  out += "<defs><clipPath id=\"plot\"><rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) +
         "\" width=\"" + number(kWidth - kLeft - kRight) + "\" height=\"" +
         number(kHeight - kTop - kBottom) + "\"/></clipPath></defs>\n";
  out += "<g clip-path=\"url(#plot)\">\n";
  for (std::size_t i : drawOrder(frame, input)) out += ribbon(frame, input.series[i], i);
  out += streamLine(frame, input.nbrs);
  std::vector<std::size_t> missCounts(input.series.size(), 0);
  for (std::size_t i = 0; i < input.series.size(); ++i) {
    out += misses(frame, input, i, missCounts[i]);
  }
  out += "</g>\n";
  out += legend(input, missCounts);
  return out + "</svg>\n";
}

}  // namespace bandscore
