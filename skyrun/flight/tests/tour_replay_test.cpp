/*
 * Tests how tour records are grouped into replay frames and how the list of tour names is built
 * and scrolled, with no screen and no files on disk. Small helpers make states and parameter sets
 * that are easy to tell apart and pack them into an in-memory tour. The frame tests hand one
 * record number to next_replay_frame again and again; the call moves it on, and the tests judge
 * both the frame and that number. The list tests pass names through replay_list and walk a
 * ReplayPicker over the result.
 */
#include "skyrun/flight/tour_replay.h"

#include <gtest/gtest.h>

namespace skyrun {
namespace {

// One number marks the whole state; y is twice x, so swapped coordinates would not compare equal.
TourState at(int32_t x) {
  TourState s;
  s.pos_x = x;
  s.pos_y = 2 * x;
  return s;
}

TourParameters panel(int16_t state) {
  TourParameters p;
  p.panel_state = state;
  return p;
}

TourBytes tour_of(std::initializer_list<TourRecord> records) {
  std::vector<uint8_t> bytes;
  for (const TourRecord& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return TourBytes(std::move(bytes));
}

TEST(ReplayFrame, ParameterRecordsInARowApplyInOneFrame) {
  TourParameters first = panel(9), second = panel(4), third = panel(2);
  second.stereo_on = false;
  third.cycle_time = 0.45f;
  TourBytes tour =
      tour_of({encode_parameters(first), encode_parameters(second), encode_parameters(third),
               encode_state(at(100)), encode_state(at(101)), encode_parameters(panel(7)),
               encode_state(at(102)), encode_state(at(103), kEndRecordType)});
  int64_t next = 1;
  ReplayFrame f = next_replay_frame(tour, next);
  ASSERT_EQ(f.parameters.size(), 3u);
  EXPECT_EQ(f.parameters[0], first);
  EXPECT_EQ(f.parameters[1], second);
  EXPECT_EQ(f.parameters[2], third);
  ASSERT_TRUE(f.state);
  EXPECT_EQ(*f.state, at(100));
  // Records 1 to 3 were parameters and 4 the state, all used up by one call.
  EXPECT_EQ(next, 5);

  f = next_replay_frame(tour, next);
  EXPECT_TRUE(f.parameters.empty());
  EXPECT_EQ(*f.state, at(101));

  // Record 6 holds parameters and 7 the state they lead up to, so this frame takes both.
  f = next_replay_frame(tour, next);
  ASSERT_EQ(f.parameters.size(), 1u);
  EXPECT_EQ(f.parameters[0].panel_state, 7);
  EXPECT_EQ(*f.state, at(102));

  f = next_replay_frame(tour, next);
  // Met at the start of a frame, the end record only ends the replay; the state it carries is not
  // handed out.
  EXPECT_TRUE(f.end);
  EXPECT_FALSE(f.exhausted);
  EXPECT_FALSE(f.state);
  EXPECT_EQ(next, 8);  // the end record is not passed: the replay stops on it
}

TEST(ReplayFrame, AFileWithoutAnEndRecordStopsAtItsEnd) {
  struct Case {
    const char* what;
    TourBytes tour;
    int states;  // frames that move the aircraft before the replay stops
  } cases[] = {
      {"empty", tour_of({}), 0},
      {"states only", tour_of({encode_state(at(1)), encode_state(at(2))}), 2},
      {"parameters last", tour_of({encode_state(at(1)), encode_parameters(panel(9))}), 1},
  };
  for (Case& c : cases) {
    int64_t next = 1;
    int states = 0;
    // The limit keeps a replay that never reports its end from hanging the test; the longest tour
    // here has two records.
    for (int frame = 0; frame < 10; ++frame) {
      ReplayFrame f = next_replay_frame(c.tour, next);
      EXPECT_FALSE(f.end) << c.what;
      if (f.exhausted) break;
      if (f.state) ++states;
    }
    EXPECT_EQ(states, c.states) << c.what;
    // The number may stand one past the last record but no further, and asking again there must
    // give the same answer.
    EXPECT_LE(next, c.tour.count() + 1) << c.what;
    EXPECT_TRUE(next_replay_frame(c.tour, next).exhausted) << c.what;
  }
}

TEST(ReplayFrame, WhatFollowsParametersIsReadAsAState) {
  // An end record right after parameters carries the last state and is taken as one.
  TourBytes tour = tour_of({encode_parameters(panel(2)), encode_state(at(7), kEndRecordType)});
  int64_t next = 1;
  ReplayFrame f = next_replay_frame(tour, next);
  ASSERT_TRUE(f.state);
  EXPECT_EQ(*f.state, at(7));
  // The end record was used up as a state, so the replay stops because the records run out and not
  // through the end flag.
  EXPECT_TRUE(next_replay_frame(tour, next).exhausted);
}

std::vector<std::string> tur_names(int n) {
  std::vector<std::string> names;
  // Counting down gives names out of order, with F1 found last.
  for (int i = n; i > 0; --i) names.push_back("F" + std::to_string(i) + ".TUR");
  return names;
}

TEST(ReplayList, SortedPaddedAndAtMost23) {
  std::vector<std::string> one = replay_list({"ZED.TUR"});
  // Names are padded to 12 characters, the length of a full eight-letter name with its dot and
  // ending.
  EXPECT_EQ(one, std::vector<std::string>{"ZED.TUR     "});

  std::vector<std::string> list = replay_list({"KELDOR.TUR", "B.TUR", "ALPS.TUR", "A.TUR"});
  EXPECT_EQ(list, (std::vector<std::string>{"A.TUR       ", "ALPS.TUR    ", "B.TUR       ",
                                            "KELDOR.TUR  "}));

  // Thirty names in directory order: the first 23 found are kept, then sorted.
  std::vector<std::string> thirty = tur_names(30);
  list = replay_list(thirty);
  ASSERT_EQ(list.size(), 23u);
  for (const std::string& n : list) EXPECT_EQ(n.size(), 12u);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  // F30 down to F8 are the 23 kept. The order is that of text, not of numbers, so F10 comes before
  // F8.
  EXPECT_EQ(list.front(), "F10.TUR     ");
  EXPECT_EQ(std::count(list.begin(), list.end(), "F1.TUR      "), 0);  // found 30th: dropped
  EXPECT_EQ(std::count(list.begin(), list.end(), "F30.TUR     "), 1);
  EXPECT_TRUE(replay_list({}).empty());
}

TEST(ReplayList, MarkerMovesThenNamesScroll) {
  ReplayPicker p(replay_list(tur_names(7)));  // F1, F2, ..., F7
  EXPECT_FALSE(p.up());
  // Five names are in view, so four steps take the marker from row 0 to the bottom row, 4.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.down());
  EXPECT_EQ(p.marker_row(), 4);
  EXPECT_EQ(p.shown().front(), "F1.TUR      ");
  EXPECT_TRUE(p.down());  // on row 6 the names scroll up instead
  EXPECT_EQ(p.marker_row(), 4);
  EXPECT_EQ(p.shown().front(), "F2.TUR      ");
  EXPECT_TRUE(p.down());
  // F3 to F7 are in view with the marker on F7, so there is nothing left to move or scroll.
  EXPECT_FALSE(p.down());  // the last name
  EXPECT_EQ(p.marked(), "F7.TUR      ");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.up());
  EXPECT_EQ(p.marker_row(), 0);
  EXPECT_TRUE(p.up());  // on row 2 the names scroll down
  EXPECT_EQ(p.shown().front(), "F2.TUR      ");
  EXPECT_EQ(p.marked(), "F2.TUR      ");

  // With fewer names than rows the marker stops at the last name, not at the bottom row.
  ReplayPicker short_list(replay_list({"A.TUR", "B.TUR"}));
  EXPECT_EQ(short_list.shown().size(), 2u);
  EXPECT_TRUE(short_list.down());
  EXPECT_FALSE(short_list.down());
  EXPECT_EQ(short_list.marker_row(), 1);
}

}  // namespace
}  // namespace skyrun
