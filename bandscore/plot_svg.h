// The picture of a run: the last points of a stream as a line, each
// program's bands as a translucent ribbon in its own colour, the numbers a
// band missed marked in that colour, axes with tick labels and a legend.
#ifndef BANDSCORE_PLOT_SVG_H_
#define BANDSCORE_PLOT_SVG_H_

#include <cstddef>
#include <string>
#include <vector>

#include "stream/band.h"

namespace bandscore {

using stream::Band;
using stream::Number;

struct PlotSeries {
  std::string label;
  std::vector<Band> bands;  // bands[t]: the answer to nbrs[t], for nbrs[t + 1]
};

struct PlotInput {
  std::string title;
  std::vector<Number> nbrs;
  std::vector<PlotSeries> series;
  std::size_t points = 300;  // the last this many numbers are drawn
  unsigned decimals = 0;     // the numbers are the data's times 10^decimals: the y axis reads in
                             // the data's units
  // With --time: the time of each number, seconds since the epoch, not
  // going back; the x axis then reads in UTC times and is named timeName.
  std::vector<double> times = {};
  std::string timeName = "";
};

// A standalone SVG document. Each series is one element of class "ribbon".
// Its size is bounded whatever the number of points: beyond one number a
// pixel column, each column shows the extent of what falls in it.
std::string plotSvg(const PlotInput& input);

// The colour of series i.
std::string seriesColour(std::size_t i);

}  // namespace bandscore

#endif  // BANDSCORE_PLOT_SVG_H_
