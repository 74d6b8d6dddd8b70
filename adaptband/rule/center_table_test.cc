/*
 * Pins the table of centers against literals: the names a user may give, the order of the bands
 * derived from the rows, and how each center's jumps are told. A row added, dropped or moved fails
 * here.
 */
#include "adaptband/rule/center_table.h"

#include <gtest/gtest.h>

namespace adaptband {
namespace {

TEST(CenterTable, CentersByName) {
  const char* names[] = {"last", "smooth", "holt", "seasonal", "ar"};
  ASSERT_EQ(kCenters, 5);
  // A name's place in the list must equal its enum value, and the name must survive the trip to a
  // Center and back.
  for (int i = 0; i < kCenters; ++i) {
    const std::optional<Center> center = centerByName(names[i]);
    ASSERT_TRUE(center.has_value()) << names[i];
    EXPECT_EQ(static_cast<int>(*center), i);
    EXPECT_STREQ(centerName(*center), names[i]);
  }
  for (const char* name : {"auto", "", "Last", "lastx", "mean"})
    EXPECT_FALSE(centerByName(name)) << name;
}

TEST(CenterTable, NamesForTheHelpAndARefusal) {
  EXPECT_EQ(centerNames(), "last, smooth, holt, seasonal or ar");
  EXPECT_EQ(mixedCenterNames(), "last, seasonal and ar");
}

// The bands derived from the rows, in the order the saved states hold them.
TEST(CenterTable, BandsFollowTheRowsInOrder) {
  const BandKind expected[] = {
      {Center::last, Speed::steady, false},     {Center::last, Speed::quick, false},
      {Center::seasonal, Speed::medium, false}, {Center::ar, Speed::steady, false},
      {Center::ar, Speed::steady, true},        {Center::ar, Speed::medium, true},
  };
  ASSERT_EQ(kBands, 6);
  for (int i = 0; i < kBands; ++i) {
    EXPECT_EQ(kBandKinds[i].center, expected[i].center) << i;
    EXPECT_EQ(kBandKinds[i].speed, expected[i].speed) << i;
    EXPECT_EQ(kBandKinds[i].relative, expected[i].relative) << i;
  }
  // The two bands of last fill places 0 and 1, so seasonal starts at 2 and, with one band, leaves
  // 3 to ar.
  EXPECT_EQ(firstBandOf(Center::seasonal), 2);
  EXPECT_EQ(firstBandOf(Center::ar), 3);
}

TEST(CenterTable, JumpsToldByEachCentersQuickestBand) {
  // Of last's steady band 0 and quick band 1, the quick one is expected.
  EXPECT_EQ(kJumpBands[index(Center::last)], 1);
  EXPECT_EQ(kJumpBands[index(Center::seasonal)], 2);
  EXPECT_EQ(rowOf(Center::ar).jumps, JumpsBy::ownScale);
  for (const Center c : {Center::smooth, Center::holt}) {
    EXPECT_FALSE(isMixed(c));
    EXPECT_EQ(rowOf(c).jumps, JumpsBy::none);
  }
  for (const Center c : {Center::last, Center::seasonal, Center::ar}) EXPECT_TRUE(isMixed(c));
}

}  // namespace
}  // namespace adaptband
