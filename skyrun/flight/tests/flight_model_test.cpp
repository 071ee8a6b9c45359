// The flight model's arithmetic: turn, bank and pitch limits, speed, the free-flight box,
// the ground test, crash recovery, and many short frames adding up to one long frame.
#include "skyrun/flight/flight_model.h"

#include <gtest/gtest.h>

namespace skyrun {
namespace {

int16_t flat(int32_t, int32_t) {
  return 100;
}

FlightState level_at(int32_t x, int32_t y, int32_t alt) {
  FlightState f = start_flight_state();
  f.view.pos_x = x;
  f.view.pos_y = y;
  f.view.alt = alt;
  return f;
}

TEST(FlightStep, HeldLeftBankStopsAtFortyFiveDegreesAndTurnsThirtyPerSecond) {
  FlightState f = level_at(25000, 5000, 1500);
  for (int i = 0; i < 20; ++i) bank_left(f);
  EXPECT_EQ(f.bank_input, 16);
  EXPECT_FALSE(flight_step(f, 0.5, flat));
  EXPECT_EQ(f.view.bank, 64);  // 8 x round(16 x 0.5)
  for (int i = 0; i < 10; ++i) flight_step(f, 0.5, flat);
  EXPECT_EQ(f.view.bank, 180);
  int16_t before = f.view.heading;
  flight_step(f, 1.0, flat);
  EXPECT_EQ(f.view.heading - before, 30);
}

TEST(FlightStep, AttitudeStaysInRangeForLongFrames) {
  struct Case {
    int bank_keys, pitch_keys;  // positive: left / up arrow presses; negative: right / down
    double dt;
    int16_t bank, pitch;
  };
  const Case cases[] = {
      {16, 8, 2.0, 180, 180},      // bank one way, nose down to 45 degrees
      {-16, -8, 2.0, 1260, 1320},  // the other way, nose up to 30 degrees
      {16, 8, 9.0, 180, 180},      // one very slow frame
      {-16, -8, 9.0, 1260, 1320},
  };
  for (const Case& c : cases) {
    FlightState f = level_at(25000, 5000, 1500);
    for (int i = 0; i < std::abs(c.bank_keys); ++i) c.bank_keys > 0 ? bank_left(f) : bank_right(f);
    for (int i = 0; i < std::abs(c.pitch_keys); ++i) c.pitch_keys > 0 ? nose_down(f) : nose_up(f);
    for (int i = 0; i < 4; ++i) flight_step(f, c.dt, flat);
    EXPECT_EQ(f.view.bank, c.bank) << c.dt;
    EXPECT_EQ(f.view.pitch, c.pitch) << c.dt;
  }
}

TEST(FlightStep, InputsAreClampedRates) {
  FlightState f = start_flight_state();
  for (int i = 0; i < 30; ++i) nose_up(f);
  EXPECT_EQ(f.pitch_input, -16);
  EXPECT_FALSE(nose_up(f));
  EXPECT_TRUE(centre_controls(f));
  EXPECT_EQ(f.pitch_input, 0);
  EXPECT_FALSE(centre_controls(f));
}

TEST(FlightStep, SpeedApproachesTargetAndStaysWithinTwo) {
  FlightState f = level_at(25000, 5000, 1500);
  flight_step(f, 0.5, flat);
  EXPECT_EQ(f.speed, 5);
  f.speed = 250;
  flight_step(f, 1.0, flat);
  EXPECT_EQ(f.speed, 245);
  f.speed = 202;
  flight_step(f, 1.0, flat);
  EXPECT_EQ(f.speed, 202);
}

TEST(FlightStep, MovesAlongHeadingAndClimbsWithNoseUp) {
  FlightState f = level_at(25000, 5000, 1500);
  f.speed = f.target_speed = 200;
  f.view.heading = 0;  // east
  flight_step(f, 1.0, flat);
  EXPECT_EQ(f.view.pos_x, 25050);  // 200 x 1 / 4
  EXPECT_EQ(f.view.pos_y, 5000);
  EXPECT_EQ(f.view.quarter_x, 6262);  // 25050 / 4 = 6262.5, halves to even
  f.view.pitch = 1320;                // 30 degrees nose up
  flight_step(f, 1.0, flat);
  EXPECT_EQ(f.view.alt, 1525);  // climbs round(50 x sin 30) = 25
}

TEST(FlightStep, FreeFlightBoxStopsTheAxisThatLeftIt) {
  struct Case {
    int32_t x, y, alt;
    int16_t heading;
    int32_t want_x, want_y, want_alt;
  };
  const Case cases[] = {
      {32800, 5000, 1500, 0, 32768, 5000, 1500},      // east edge: clamped, no move east
      {22500, 5000, 1500, 720, 22528, 5000, 1500},    // west edge
      {25000, 12300, 1500, 360, 25000, 12288, 1500},  // north edge
      {25000, 1800, 1500, 1080, 25000, 1836, 1500},   // south edge
      {25000, 5000, 2100, 0, 25050, 5000, 2000},      // ceiling
  };
  for (const Case& c : cases) {
    FlightState f = level_at(c.x, c.y, c.alt);
    f.speed = f.target_speed = 200;
    f.view.heading = c.heading;
    flight_step(f, 1.0, flat);
    EXPECT_EQ(f.view.pos_x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(f.view.pos_y, c.want_y) << c.x << "," << c.y;
    EXPECT_EQ(f.view.alt, c.want_alt) << c.x << "," << c.y;
  }
  // Sliding along the east border while heading north-east keeps the northward motion.
  FlightState f = level_at(32800, 5000, 1500);
  f.speed = f.target_speed = 200;
  f.view.heading = 180;
  flight_step(f, 1.0, flat);
  EXPECT_EQ(f.view.pos_x, 32768);
  EXPECT_GT(f.view.pos_y, 5030);
}

TEST(FlightStep, GroundTestOnlyBelow1024) {
  auto high = [](int32_t, int32_t) -> int16_t { return 1100; };
  FlightState f = level_at(25000, 5000, 1030);
  EXPECT_FALSE(flight_step(f, 0.1, high));  // at 1024 or above nothing is tested
  f.view.alt = 1000;
  EXPECT_TRUE(flight_step(f, 0.1, high));
  f.view.alt = 100;
  EXPECT_FALSE(flight_step(f, 0.1, flat));  // level with the ground is not below it
}

TEST(Crash, RecoversLevelStoppedAndThirtyTwoToFortySevenAbove) {
  for (int32_t alt : {-200, 0, 37, 99}) {
    FlightState f = level_at(25000, 5000, alt);
    f.speed = 180;
    f.target_speed = 120;
    f.view.pitch = 100;
    f.view.bank = 1300;
    f.bank_input = 5;
    f.pitch_input = -4;
    recover_from_crash(f, flat);
    EXPECT_GE(f.view.alt - 100, 32) << alt;
    EXPECT_LE(f.view.alt - 100, 47) << alt;
    EXPECT_EQ(f.view.pitch, 0);
    EXPECT_EQ(f.view.bank, 0);
    EXPECT_EQ(f.speed, 0);
    EXPECT_EQ(f.target_speed, 200);
    EXPECT_EQ(f.bank_input, 0);
    EXPECT_EQ(f.pitch_input, 0);
  }
}

// 36 frames of 1/72 s fly what one frame of 0.5 s flies: the carried fractions make up for
// the increments that round to nothing in a short frame.
TEST(FlightStep, ShortFramesAddUpToOneLongFrame) {
  struct Case {
    int16_t heading, bank, pitch, speed, bank_input, pitch_input;
  };
  const Case cases[] = {
      {360, 0, 0, 200, 0, 0},     // straight north
      {100, 0, 1400, 150, 0, 0},  // climbing off the axes
      {360, 120, 0, 200, 0, 0},   // banked: turning
      {360, 0, 0, 200, 16, -10},  // rolling and pitching up
      {0, 0, 0, 40, 0, 0},        // accelerating
  };
  for (const Case& c : cases) {
    FlightState one = level_at(26000, 6000, 1500);
    one.view.heading = c.heading;
    one.view.bank = c.bank;
    one.view.pitch = c.pitch;
    one.speed = c.speed;
    one.bank_input = c.bank_input;
    one.pitch_input = c.pitch_input;
    FlightState many = one;
    flight_step(one, 0.5, flat);
    for (int i = 0; i < 36; ++i) flight_step(many, 1.0 / 72, flat);
    // The long step turns by the bank it started with; the short ones follow a changing bank.
    if (c.bank_input == 0) {
      EXPECT_EQ(many.view.heading, one.view.heading) << c.heading;
    }
    EXPECT_EQ(many.view.bank, one.view.bank);
    EXPECT_EQ(many.view.pitch, one.view.pitch);
    EXPECT_EQ(many.speed, one.speed);
    // The path of many short steps follows the attitude as it changes; within a unit or two
    // of the long step when the attitude is constant.
    if (c.bank == 0 && c.bank_input == 0 && c.pitch_input == 0) {
      EXPECT_NEAR(many.view.pos_x, one.view.pos_x, 1);
      EXPECT_NEAR(many.view.pos_y, one.view.pos_y, 1);
      EXPECT_NEAR(many.view.alt, one.view.alt, 1);
    }
  }
}

TEST(FlightStep, WithoutCarriesAShortFrameIsThePlainRoundedStep) {
  FlightState f = level_at(26000, 6000, 1500);
  f.speed = 200;
  f.view.bank = 120;
  flight_step(f, 1.0 / 72, flat);
  // round(120 / 72 / 6) = 0 and round(200 / 72 / 4) = 1: one unit north, no turn yet.
  EXPECT_EQ(f.view.heading, 360);
  EXPECT_EQ(f.view.pos_y, 6001);
  EXPECT_NE(f.carry.turn, 0.0);
}

}  // namespace
}  // namespace skyrun
