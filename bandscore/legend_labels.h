// The names a picture gives its programs: short, and different for
// different programs. Each word of a command that is a path is cut to its
// last part ("bandwrap -c 0.95 -- ./mine.py" is "bandwrap -c 0.95 --
// mine.py"); commands that would still look the same keep their words in
// full. The lanes of miss marks have room for a few characters only: there
// a name is cut to the part that tells it from the others.
#ifndef BANDSCORE_LEGEND_LABELS_H_
#define BANDSCORE_LEGEND_LABELS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace bandscore {

// One label a command, in order.
std::vector<std::string> legendLabels(const std::vector<std::string>& commands);

// Labels of at most room bytes (a cut one ends or starts with "~"),
// different wherever the labels are: the whole label when it fits, else its
// end, else its start, else its place in the list with its end.
std::vector<std::string> laneLabels(const std::vector<std::string>& labels, std::size_t room);

}  // namespace bandscore

#endif  // BANDSCORE_LEGEND_LABELS_H_
