// The PXL grammar against the shared table, and what the table does not show: fields as
// numbers, mode gating, D's line on 43-row screens, and the holds of tones and waits.
#include "formats/pxl.h"

#include <gtest/gtest.h>

#include "cases.h"

namespace formats {
namespace {

// The parsed command goes straight into pxl_runs_cleanly, so each row checks the grammar and the
// error prediction together. A row that expects none must therefore be marked clean.
TEST(PxlBody, TableOfCases) {
  for (const cases::BodyCase& c : cases::kBodies) {
    PxlCommand cmd = parse_pxl_body(c.body, 25);
    EXPECT_EQ(cmd.action, c.action) << '"' << c.body << '"';
    EXPECT_EQ(pxl_runs_cleanly(cmd), c.clean) << '"' << c.body << '"';
  }
}

// 320.5 goes down while 175.5 and 99.5 go up, so rounding in one fixed direction would fail. The
// aspect is read from real because whole[4] holds 0 for 0.35.
TEST(PxlBody, FieldsAreRoundedAndRealsKept) {
  PxlCommand c = parse_pxl_body("E14 320.5,175.5 99.5 0.35", 25);
  ASSERT_EQ(c.action, PxlAction::ellipse);
  EXPECT_EQ(c.whole[0], 14);
  EXPECT_EQ(c.whole[1], 320);  // halves to the even neighbour
  EXPECT_EQ(c.whole[2], 176);
  EXPECT_EQ(c.whole[3], 100);
  EXPECT_DOUBLE_EQ(c.real[4], 0.35);

  // -1e999 overflows to infinity, is capped and negated to -1e308 by numeric_value, and only then
  // limited to -32768 by to_int16.
  c = parse_pxl_body("C99999 -99999,1e30 -1e999", 25);
  ASSERT_EQ(c.action, PxlAction::circle);
  EXPECT_EQ(c.whole[0], 32767);
  EXPECT_EQ(c.whole[1], -32768);
  EXPECT_EQ(c.whole[2], 32767);
  EXPECT_EQ(c.whole[3], -32768);  // an overflowing negative number stays negative
}

// Letters match in either case, but the text keeps the case and the leading blank it was sent
// with.
TEST(PxlBody, TextsOfTheSoundForms) {
  EXPECT_EQ(parse_pxl_body("M L4 CDE", 25).text, " L4 CDE");
  EXPECT_EQ(parse_pxl_body("MX1", 25).text, kTune1);
  EXPECT_EQ(parse_pxl_body("Mx2", 25).text, kTune2);
  EXPECT_EQ(parse_pxl_body("bptalkout.voc", 25).text, "talkout.voc");
  PxlCommand r = parse_pxl_body("BR 9500", 25);
  EXPECT_EQ(r.action, PxlAction::voice_receive);
  EXPECT_EQ(r.whole[0], 9500);
  // Refused in turn for a blank, a semicolon, a stem of eleven letters, an extension of four and a
  // dot with nothing after it.
  for (const char* body : {"BPA B", "BPX;DEL", "BPTOOLONGNAME.VOC", "BPA.VOCX", "BPA."})
    EXPECT_EQ(parse_pxl_body(body, 25).action, PxlAction::none) << body;
}

// The last row itself is allowed, so 43 passes on a 43-row screen and 44 does not.
TEST(PxlBody, DirectTextLineDependsOnScreenRows) {
  EXPECT_EQ(parse_pxl_body("D1 43 1", 25).action, PxlAction::none);
  EXPECT_EQ(parse_pxl_body("D1 43 1", 43).action, PxlAction::direct_text);
  EXPECT_EQ(parse_pxl_body("D1 44 1", 43).action, PxlAction::none);
}

TEST(PxlBody, ModesTurnCommandsOff) {
  struct Case {
    PxlAction action;
    bool off, sound, graphics, both;
  } cases[] = {
      {PxlAction::tune, false, true, false, true},
      {PxlAction::music, false, true, false, true},
      {PxlAction::voice_play, false, true, false, true},
      {PxlAction::voice_receive, false, true, false, true},
      {PxlAction::tone, false, true, false, true},
      {PxlAction::wait, false, true, true, true},
      {PxlAction::leave, false, true, true, true},
      {PxlAction::circle, false, false, true, true},
      {PxlAction::direct_text, false, false, true, true},
      {PxlAction::view_window, false, false, true, true},
  };
  for (const Case& c : cases) {
    // The order follows the mode numbers 0 to 3, so the mode indexes the array directly.
    const bool on[] = {c.off, c.sound, c.graphics, c.both};
    for (int mode = 0; mode < 4; ++mode) {
      EXPECT_EQ(action_in_mode(c.action, mode), on[mode] ? c.action : PxlAction::none)
          << int(c.action) << " mode " << mode;
    }
  }
}

TEST(PxlBody, HoldsOfTonesAndWaits) {
  EXPECT_DOUBLE_EQ(pxl_hold_seconds(parse_pxl_body("W", 25)), 1.0);
  EXPECT_NEAR(pxl_hold_seconds(parse_pxl_body("S440,18", 25)), 18 / 18.2065, 1e-4);
  EXPECT_NEAR(pxl_hold_seconds(parse_pxl_body("S37,99", 25)), 5.44, 0.01);
  // Negative ticks still parse as a tone, so this reaches the guard in pxl_hold_seconds.
  EXPECT_EQ(pxl_hold_seconds(parse_pxl_body("S440,-5", 25)), 0.0);
  // Eight whole notes at tempo 32 last 60 seconds, yet they add no hold.
  EXPECT_EQ(pxl_hold_seconds(parse_pxl_body("M T32 L1 CCCCCCCC", 25)), 0.0);  // background
  EXPECT_EQ(pxl_hold_seconds(parse_pxl_body("C14 320,175 100", 25)), 0.0);
}

}  // namespace
}  // namespace formats
