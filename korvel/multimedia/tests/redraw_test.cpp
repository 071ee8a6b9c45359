// Redraw picture (End) and Clear picture (Ctrl-End) on the recorded picture list.
#include <fstream>
#include <vector>

#include "korvel/multimedia/record_command.h"
#include "media_fixture.h"

namespace korvel {
namespace {

constexpr uint8_t kEnd = 79, kCtrlEnd = 117;
const char* kCircle = "C14 320,175 100";

struct Redraw : testing::MediaFixture {
  void key(uint8_t scan) { t.commands[scan](t); }
  int notes() const {
    std::string log = sound_log();
    int n = 0;
    for (size_t p = log.find(" note "); p != std::string::npos; p = log.find(" note ", p + 1)) ++n;
    return n;
  }
};

TEST_F(Redraw, DrawsThePictureAgainWithoutItsMusic) {
  command("C14 320,175 100");
  command("M L4 CDE");
  m.clock().delay_ms(3000);
  int played = notes();
  ASSERT_GT(played, 0);
  command("X");
  ASSERT_EQ(pixel(420, 175), 0);
  key(kEnd);
  m.clock().delay_ms(3000);
  EXPECT_EQ(t.state.screen_mode, kGraphicsScreen);
  EXPECT_EQ(pixel(420, 175), 14);
  EXPECT_EQ(notes(), played);
  EXPECT_EQ(t.state.view_back_page, 1);
  EXPECT_EQ(t.state.text_colour, 15);  // "D15 01 01" comes first
  EXPECT_EQ(t.state.cursor_row, 1);
  EXPECT_EQ(t.state.cursor_col, 1);
}

struct SkipCase {
  std::vector<const char*> entries;
  bool circle_shown;
  int16_t screen_mode;
  double max_seconds;
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const SkipCase& c, std::ostream* os) {
  *os << c.entries.size() << " entries";
}

class RedrawSkips : public Redraw, public ::testing::WithParamInterface<SkipCase> {};

// Only the letters M, V, W and X as stored (upper case) are skipped.
TEST_P(RedrawSkips, SkipsMusicWindowsWaitsAndExitsAsStored) {
  for (const char* e : GetParam().entries) command(e);
  command("X");
  double before = m.clock().now();
  key(kEnd);
  EXPECT_EQ(pixel(420, 175) == 14, GetParam().circle_shown);
  EXPECT_EQ(t.state.screen_mode, GetParam().screen_mode);
  EXPECT_LE(m.clock().now() - before, GetParam().max_seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, RedrawSkips,
    ::testing::Values(SkipCase{{"V2 0,0 10,10", kCircle}, true, kGraphicsScreen, 0.5},
                      SkipCase{{"v2 0,0 10,10", kCircle}, false, kGraphicsScreen, 0.5},
                      SkipCase{{kCircle, "X"}, true, kGraphicsScreen, 0.5},
                      SkipCase{{kCircle, "x"}, false, kTextScreen, 0.5},
                      SkipCase{{"W", kCircle}, true, kGraphicsScreen, 0.5},
                      SkipCase{{"w", kCircle}, true, kGraphicsScreen, 2.0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Redraw, RepeatsTones) {
  command("S440,18");
  key(kEnd);
  std::string log = sound_log();
  EXPECT_NE(log.find("tone 440"), log.rfind("tone 440"));
}

TEST_F(Redraw, EmptyListOnlyClearsTheScreen) {
  feed("some text");
  key(kEnd);
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  EXPECT_EQ(t.state.view_back_page, 1);
  EXPECT_EQ(grid(1, 1), ' ');
}

// A key pressed while the redraw runs stops it between two entries and is left for the
// dispatcher.
TEST(RedrawKeys, KeyPressedDuringALongRedrawEndsIt) {
  pc::Config config = testing::media_config();
  std::ofstream(config.capture_dir + "/script") << "wait 2\nkey a\n";
  config.script = config.capture_dir + "/script";
  pc::Machine m{config};
  Terminal t{m};
  m.text().set_text_mode(t.state.screen_rows);
  clear_screen(t);
  install_multimedia(t);
  for (int i = 0; i < 20; ++i) record_command(t.picture_list, "S1000,90");
  record_command(t.picture_list, kCircle);
  t.commands[kEnd](t);
  EXPECT_LT(m.clock().now(), 5.0);             // far less than twenty tones of five seconds
  EXPECT_EQ(m.video().pixel_at(420, 175), 0);  // stopped before the circle
  EXPECT_TRUE(m.keyboard().has_buffered());
}

// A key that was already waiting when End came does not stop the redraw (its tones end at
// once, as every hold does while a key waits): the whole picture is drawn.
TEST_F(Redraw, KeyTypedAheadLeavesThePictureDrawn) {
  for (int i = 0; i < 5; ++i) record_command(t.picture_list, "S1000,90");
  record_command(t.picture_list, kCircle);
  m.keyboard().push(pc::KeyPress{'a', 30});
  key(kEnd);
  EXPECT_EQ(pixel(420, 175), 14);
  EXPECT_LT(m.clock().now(), 1.0);
  EXPECT_TRUE(m.keyboard().has_buffered());
}

// Entries that are skipped or change nothing on the screen cost no idle time between them.
TEST_F(Redraw, SkippedEntriesTakeNoTime) {
  for (int i = 0; i < 2000; ++i) record_command(t.picture_list, i % 2 ? "W" : "P1 0,0");
  key(kEnd);
  EXPECT_LT(m.clock().now(), 0.1);
  EXPECT_EQ(pixel(0, 0), 1);
}

TEST_F(Redraw, ClearPictureEmptiesTheListAndReturnsToText) {
  command(kCircle);
  key(kCtrlEnd);
  EXPECT_EQ(t.picture_list.picture_count, 0);
  EXPECT_EQ(t.state.view_back_page, 0);
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  key(kEnd);
  EXPECT_EQ(t.state.screen_mode, kTextScreen);  // nothing left to draw
}

TEST_F(Redraw, FullListOfTwoThousandEntries) {
  for (int i = 1; i <= 2100; ++i)
    command("P" + std::to_string(i % 15 + 1) + " " + std::to_string(i % 640) + "," +
            std::to_string(i % 350));
  EXPECT_EQ(t.picture_list.picture_count, 2000);
  m.graphics().draw().clear(0);
  key(kEnd);
  EXPECT_EQ(pixel(1999 % 640, 1999 % 350), 1999 % 15 + 1);
  EXPECT_EQ(pixel(2100 % 640, 2100 % 350), 2100 % 15 + 1);  // the last one sits in slot 2000
  EXPECT_EQ(pixel(2000 % 640, 2000 % 350), 0);              // overwritten
}

}  // namespace
}  // namespace korvel
