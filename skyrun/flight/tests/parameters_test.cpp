// Stepping the parameters screen's settings.
#include "skyrun/flight/parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skyrun {
namespace {

// The tolerance is refreshed by every set_cycle_time, so the size of a step depends on where it
// starts: 0.1 from 0.6, but 0.05 from 0.5 or 0.55.
TEST(Parameters, CycleTimeStepsWithItsTolerance) {
  Lod lod;
  set_cycle_time(lod, 0.6);
  cycle_time_left(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 0.5);
  cycle_time_left(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 0.45);
  set_cycle_time(lod, 0.55);
  cycle_time_right(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 0.6);
  cycle_time_right(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 0.7);
  // The limits.
  set_cycle_time(lod, 0.1);
  cycle_time_left(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 0.1);
  set_cycle_time(lod, 2.0);
  cycle_time_right(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 2.0);
  // Starting just under the limit checks that a step ends at 2.0 and not beyond it.
  set_cycle_time(lod, 1.95);
  cycle_time_right(lod);
  EXPECT_DOUBLE_EQ(lod.cycle_time, 2.0);
}

TEST(Parameters, HorizonSteps) {
  Lod lod;  // 240
  std::vector<int> up;
  // From 240 the steps of 8 reach 400 exactly, and 25 steps of 16 then end on 800, so the loop
  // finishes on the limit without overshooting.
  while (lod.far_diag < 800) {
    horizon_right(lod);
    up.push_back(lod.far_diag);
  }
  EXPECT_EQ(up.front(), 248);
  EXPECT_EQ(up[1], 256);
  EXPECT_EQ(up.back(), 800);
  EXPECT_NE(std::find(up.begin(), up.end(), 416), up.end());
  EXPECT_EQ(*(std::find(up.begin(), up.end(), 416) - 1), 400);
  horizon_right(lod);
  EXPECT_EQ(lod.far_diag, 800);  // no further

  // Going down, 416 still takes a step of 16, but 400 already takes 8; this pins the strict
  // comparison in horizon_left.
  set_far_diag(lod, 416);
  horizon_left(lod);
  EXPECT_EQ(lod.far_diag, 400);
  EXPECT_EQ(lod.far_axis, 300);
  horizon_left(lod);
  EXPECT_EQ(lod.far_diag, 392);
  // Down to an axis limit of 48, then no further.
  for (int i = 0; i < 200; ++i) horizon_left(lod);
  // The lower stop is tested on far_axis, which is three quarters of far_diag here, so 48 on the
  // axis leaves 64 on the diagonal.
  EXPECT_EQ(lod.far_axis, 48);
  EXPECT_EQ(lod.far_diag, 64);
  set_far_diag(lod, 196);
  horizon_right(lod);
  EXPECT_EQ(lod.far_diag, 200);
}

TEST(Parameters, ShadowTimesFromTheFilesFound) {
  // Two of the five names must be ignored: 1200 has no slot in the table and XY12 is not a number.
  ShadowAvailable found = find_shadow_times(std::vector<std::string>{
      "KELD0630.SDW", "KELD1300.SDW", "KELD1200.SDW", "KELD0530.SDW", "KELDXY12.SDW"});
  EXPECT_TRUE(found[0]);
  EXPECT_TRUE(found[8]);  // 10:30 is KELD1300
  EXPECT_TRUE(found[21]);
  EXPECT_EQ(std::count(found.begin(), found.end(), true), 3);  // no 12:00, no junk

  std::vector<std::string> right;
  int t = kNoShadow;
  // t carries the position from call to call, so four steps visit the three times found and end on
  // NO, which is also where the leftward walk below must start.
  for (int i = 0; i < 4; ++i) right.push_back(shadow_time_text(t = next_shadow_time(found, t)));
  EXPECT_EQ(right, (std::vector<std::string>{" 6:30", "10:30", " 5:30", "   NO"}));
  std::vector<std::string> left;
  for (int i = 0; i < 4; ++i) left.push_back(shadow_time_text(t = previous_shadow_time(found, t)));
  EXPECT_EQ(left, (std::vector<std::string>{" 5:30", "10:30", " 6:30", "   NO"}));

  // With nothing found, both searches must run off the end and return NO instead of looping.
  ShadowAvailable none{};
  EXPECT_EQ(next_shadow_time(none, kNoShadow), kNoShadow);
  EXPECT_EQ(previous_shadow_time(none, kNoShadow), kNoShadow);
}

// Indexes 10 and 11 lie on either side of the skipped 12:00, and 12 is where the hours start again
// at 1.
TEST(Parameters, ShadowTimeTexts) {
  const std::pair<int, const char*> cases[] = {{0, " 6:30"},  {1, " 7:00"},  {7, "10:00"},
                                               {8, "10:30"},  {10, "11:30"}, {11, "12:30"},
                                               {12, " 1:00"}, {13, " 1:30"}, {21, " 5:30"}};
  for (auto [index, text] : cases) EXPECT_EQ(shadow_time_text(index), text) << index;
}

TEST(Parameters, DisplayTypeSwitchesOnlyOnVga) {
  EXPECT_FALSE(toggle_display_type(true, true));
  EXPECT_TRUE(toggle_display_type(true, false));
  EXPECT_FALSE(toggle_display_type(false, false));  // an EGA machine stays on EGA
  // Even if the flag says VGA, an EGA machine gets false, because the result depends on the
  // adapter first.
  EXPECT_FALSE(toggle_display_type(false, true));
}

}  // namespace
}  // namespace skyrun
