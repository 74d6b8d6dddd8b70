#include "bandscore/legend_labels.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

using Labels = std::vector<std::string>;

TEST(LegendLabels, PathsCutToTheirLastPartWhileTheyStayApart) {
  EXPECT_EQ(legendLabels({"./mine.py", "bandwrap -c 0.95 -- ./mine.py", "/usr/bin/slopecast"}),
            (Labels{"mine.py", "bandwrap -c 0.95 -- mine.py", "slopecast"}));
  // Two programs of the same name in different folders keep their paths.
  EXPECT_EQ(legendLabels({"a/run.sh", "b/run.sh", "c/other.sh"}),
            (Labels{"a/run.sh", "b/run.sh", "other.sh"}));
  // A command that does not split is shown as written.
  EXPECT_EQ(legendLabels({"it's/x"}), (Labels{"it's/x"}));
}

TEST(LegendLabels, LanesKeepWhatTellsThemApart) {
  EXPECT_EQ(laneLabels({"mine.py", "bandwrap -c 0.95 -- mine.py", "flatband-1000"}, 15),
            (Labels{"mine.py", "~.95 -- mine.py", "flatband-1000"}));
  // Same ends: the starts differ.
  EXPECT_EQ(laneLabels({"bandwrap -c 0.9 -- slopecast", "adaptband -c 0.9 -- slopecast"}, 15),
            (Labels{"bandwrap -c 0.~", "adaptband -c 0~"}));
  // Same ends and starts: the place in the list tells them apart.
  const Labels lanes = laneLabels(
      {"bandwrap -c 0.9 -- adaptband -c 0.9", "bandwrap -c 0.8 -- adaptband -c 0.9", "x"}, 15);
  for (const std::string& lane : lanes) EXPECT_LE(lane.size(), 15u) << lane;
  EXPECT_EQ(lanes[0].substr(0, 2), "1:");
  EXPECT_NE(lanes[0], lanes[1]);
  EXPECT_EQ(lanes[2], "x");
}

}  // namespace
}  // namespace bandscore
