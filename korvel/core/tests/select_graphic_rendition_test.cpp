// Colour selection: each value's effect on the colours of the terminal state.
#include "korvel/core/select_graphic_rendition.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

// Feeds lists of colour values to select_graphic_rendition and compares the resulting text,
// background and bold fields. after() applies its sequences in turn to one fresh TerminalState, so
// colours and bold carry over from one sequence to the next. The last two tests cover the
// remembered colour numbers and a graphics screen mode.
struct Colours {
  int16_t text, back, bold;
};

Colours after(std::vector<std::vector<int16_t>> sequences, int16_t screen_mode = kTextScreen) {
  TerminalState s;
  s.screen_mode = screen_mode;
  // One call per sequence: {{1, 31}, {0}, {1}} makes three calls, while {{31, 0, 1}} must reach
  // the same colours in one.
  for (const auto& v : sequences) select_graphic_rendition(s, v);
  return {s.text_colour, s.back_colour, s.bold_on};
}

TEST(KorvelSelectGraphicRendition, Table) {
  struct Case {
    const char* what;
    std::vector<std::vector<int16_t>> seqs;
    int16_t text, back, bold;
  } cases[] = {
      {"start values", {}, 7, 1, 0},
      {"reset", {{0}}, 7, 0, 0},
      {"bright red", {{1, 31}}, 12, 1, 1},
      {"bright red then reset", {{1, 31}, {0}}, 7, 0, 0},
      {"bold after a reset is bright white", {{1, 31}, {0}, {1}}, 15, 0, 1},
      {"bold after a reset in one sequence", {{31, 0, 1}}, 15, 0, 1},
      {"blue background", {{44}}, 7, 1, 0},
      {"red background", {{41}}, 7, 4, 0},
      {"yellow is brown", {{33}}, 6, 1, 0},
      {"bold then normal", {{1, 32}, {2}}, 2, 1, 0},
      {"blink once", {{5}, {5}}, 23, 1, 0},
      {"colour then blink", {{36, 5}}, 19, 1, 0},
      {"38 keeps the hue", {{31}, {38}, {1}}, 12, 1, 1},
      {"background above 47 ignored", {{41}, {49}}, 7, 4, 0},
      {"huge value", {{32767}}, 7, 1, 0},
      {"unknown values", {{3, 4, 7}}, 7, 1, 0},
  };
  // ANSI and PC colour numbers differ: 31 is red, PC colour 4, and bold adds 8 to make 12. Blink
  // adds 16, so 36 then 5 gives 3 + 16 = 19, and a second blink adds nothing. A reset gives 7 on
  // 0, not the starting 7 on 1.
  for (const Case& c : cases) {
    Colours got = after(c.seqs);
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_EQ(got.back, c.back) << c.what;
    EXPECT_EQ(got.bold, c.bold) << c.what;
  }
}

TEST(KorvelSelectGraphicRendition, ResetForgetsTheLastColourNumbers) {
  TerminalState s;
  const int16_t red_on_blue[] = {31, 44};
  select_graphic_rendition(s, red_on_blue);
  const int16_t reset[] = {0};
  // A separate call, so the reset meets the numbers 31 and 44 kept in the state by the call
  // before.
  select_graphic_rendition(s, reset);
  EXPECT_EQ(s.ansi_fore, 7);
  EXPECT_EQ(s.ansi_back, 0);
}

TEST(KorvelSelectGraphicRendition, BlackTextOnGraphicsTakesTheBackground) {
  // Background 44 is blue, PC colour 1; asking for black text in mode 9 then yields text 1 on
  // background 0.
  Colours got = after({{44}, {30}}, 9);
  EXPECT_EQ(got.text, 1);
  EXPECT_EQ(got.back, 0);
}

}  // namespace
}  // namespace korvel
