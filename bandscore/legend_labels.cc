/*
 * Makes short labels from commands. legendLabels cuts paths to their last part, but keeps the full
 * command where two cut labels coincide. laneLabels fits labels into a given width, marks a cut
 * with ~ and takes the end of the label if that is unique, else the start, else the end behind the
 * label's number.
 */
#include "bandscore/legend_labels.h"

#include <algorithm>

#include "process/command_words.h"

namespace bandscore {

namespace {

// The command with each path word cut to its last part; as written when it
// does not split into words.
std::string shortened(const std::string& command) {
  const process::CommandWords split = process::splitCommand(command);
  if (!split.ok()) return command;
  std::string label;
  for (const std::string& word : split.words) {
    const std::size_t slash = word.find_last_of('/');
    // A word that ends in a slash stays whole, since its last part would be empty.
    const bool path = slash != std::string::npos && slash + 1 < word.size();
    if (!label.empty()) label += ' ';
    label += path ? word.substr(slash + 1) : word;
  }
  return label;
}

std::size_t countOf(const std::vector<std::string>& labels, const std::string& label) {
  return static_cast<std::size_t>(std::count(labels.begin(), labels.end(), label));
}

bool unique(const std::vector<std::string>& all, const std::string& label) {
  return countOf(all, label) == 1;
}

// The label must have at least room - 1 characters, or the start position would wrap. With room 4,
// abcdef gives ~def.
std::string endOf(const std::string& label, std::size_t room) {
  return "~" + label.substr(label.size() - (room - 1));
}

std::string startOf(const std::string& label, std::size_t room) {
  return label.substr(0, room - 1) + "~";
}

}  // namespace

std::vector<std::string> legendLabels(const std::vector<std::string>& commands) {
  std::vector<std::string> labels;
  for (const std::string& command : commands) labels.push_back(shortened(command));
  // Counting needs the unchanged cuts: if /a/x and /b/x both become x, restoring the first in
  // labels would make the second look unique.
  const std::vector<std::string> cut = labels;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (countOf(cut, cut[i]) > 1) labels[i] = commands[i];
  }
  return labels;
}

std::vector<std::string> laneLabels(const std::vector<std::string>& labels, std::size_t room) {
  // Keeps the subtractions from room below from wrapping around zero.
  if (room < 4) room = 4;
  std::vector<std::string> ends;
  std::vector<std::string> starts;
  for (const std::string& label : labels) {
    ends.push_back(label.size() <= room ? label : endOf(label, room));
    starts.push_back(label.size() <= room ? label : startOf(label, room));
  }
  std::vector<std::string> lanes;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].size() <= room || unique(ends, ends[i])) {
      lanes.push_back(ends[i]);
    } else if (unique(starts, starts[i])) {
      lanes.push_back(starts[i]);
    } else {
      const std::string place = std::to_string(i + 1) + ":";
      // The third label with room 10 gets 3: and then ~ with its last seven characters. The min
      // leaves endOf a room of at least 2, however long the number is.
      lanes.push_back(place + endOf(labels[i], room - std::min(place.size(), room - 2)));
    }
  }
  return lanes;
}

}  // namespace bandscore
