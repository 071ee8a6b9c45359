// Execute command: the graphics screen switch, mode gating, tones and music in the sound
// log, the error report, and hostile values that must neither crash nor hang.
#include <algorithm>
#include <vector>

#include "korvel/multimedia/execute_command.h"
#include "media_fixture.h"

namespace korvel {
namespace {

using Execute = testing::MediaFixture;

int count_of(const std::string& log, std::string_view what) {
  int n = 0;
  for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
  return n;
}

TEST_F(Execute, ToneGoesToTheSpeakerForItsTicks) {
  command("S440,18");
  EXPECT_TRUE(logged("tone 440 989")) << sound_log();
  EXPECT_GE(m.clock().now(), 0.98);  // the tone holds the terminal
}

TEST_F(Execute, BuiltInTuneStartsOnTheClearedGraphicsScreenAndPlaysInTheBackground) {
  feed("text before");
  command("MX1");
  EXPECT_EQ(t.state.screen_mode, kGraphicsScreen);
  EXPECT_EQ(grid(1, 1), ' ');
  EXPECT_LT(m.clock().now(), 0.1);  // returns at once
  m.clock().delay_ms(4000);
  // T180 O2: the rests P2 P8, then G of octave 2 three times.
  EXPECT_GE(count_of(sound_log(), "note 196 "), 3) << sound_log();
}

TEST_F(Execute, MusicStringPlaysAfterTheBackgroundPrefix) {
  command("M O3 L4 CDE");
  m.clock().delay_ms(2000);
  std::string log = sound_log();
  size_t c = log.find("note 262 "), d = log.find("note 294 "), e = log.find("note 330 ");
  ASSERT_NE(c, std::string::npos) << log;
  ASSERT_NE(d, std::string::npos) << log;
  ASSERT_NE(e, std::string::npos) << log;
  EXPECT_LT(c, d);
  EXPECT_LT(d, e);
}

struct GateCase {
  const char* body;
  int16_t mode;
  int16_t screen_mode_after;
  const char* sound;  // expected in the sound log, or "" for silence
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const GateCase& c, std::ostream* os) {
  *os << '"' << c.body << '"' << " mode " << c.mode;
}

class Gating : public Execute, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gating, ModeDecidesScreenAndSound) {
  const GateCase& c = GetParam();
  t.state.multimedia_mode = c.mode;
  execute(c.body);
  m.clock().delay_ms(3000);
  EXPECT_EQ(t.state.screen_mode, c.screen_mode_after);
  if (*c.sound)
    EXPECT_TRUE(logged(c.sound)) << sound_log();
  else
    EXPECT_EQ(sound_log(), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, Gating,
                         ::testing::Values(GateCase{"S440,18", 1, kTextScreen, "tone 440"},
                                           GateCase{"S440,18", 2, kGraphicsScreen, ""},
                                           GateCase{"S440,18", 3, kGraphicsScreen, "tone 440"},
                                           GateCase{"S440,18", 0, kTextScreen, ""},
                                           GateCase{"MX2", 2, kGraphicsScreen, ""},
                                           GateCase{"MX2", 1, kTextScreen, "note 330"},
                                           GateCase{"C14 320,175 100", 1, kTextScreen, ""},
                                           GateCase{"", 2, kGraphicsScreen, ""},
                                           GateCase{"", 1, kTextScreen, ""},
                                           GateCase{"W", 1, kTextScreen, ""}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Execute, CircleNeedsGraphics) {
  t.state.multimedia_mode = 1;
  execute("C14 320,175 100");
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  EXPECT_NE(m.video().mode(), 0x10);
}

TEST_F(Execute, ExitFromTheTextScreenEntersAndLeavesLeavingABlankTextScreen) {
  feed("talk line text");
  command("X");
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  EXPECT_EQ(m.video().mode(), 3);
  EXPECT_EQ(grid(1, 1), ' ');
  EXPECT_EQ(std::string(line_text(t.screen_line_store.line(1))), std::string(80, ' '));
}

TEST_F(Execute, WaitHoldsOneSecond) {
  command("W");
  EXPECT_NEAR(m.clock().now(), 1.0, 0.05);
}

// While a key waits, nothing from the line holds the terminal: tones, waits and the error
// report's tone and pause end at once, so a flood is worked through quickly and the key is
// left for the main loop.
TEST_F(Execute, WaitingKeyEndsEveryHoldFromTheLine) {
  for (const char* body : {"S37 99", "W", "C16 1,1 1"}) {
    m.keyboard().push(pc::KeyPress{0, 16});  // ALT-Q
    const double before = m.clock().now();
    for (int i = 0; i < 2000; ++i) command(body);
    EXPECT_LT(m.clock().now() - before, 1.0) << body;
    EXPECT_TRUE(m.keyboard().read_key().has_value()) << body;
    EXPECT_FALSE(m.keyboard().has_buffered()) << body;
  }
}

// A speaker that looks at the status row when the error tone sounds.
struct WatchingSpeaker : Speaker {
  explicit WatchingSpeaker(Terminal& t) : t(t) {}
  void tone(int freq, int ticks) override {
    tones.push_back(freq);
    std::string row;
    for (int c = 1; c <= 80; ++c) row.push_back(char(t.m.text().char_at(t.state.screen_rows, c)));
    status_rows.push_back(row);
    colour = t.m.text().foreground();
    (void)ticks;
  }
  void play_music(std::string_view) override {}
  Terminal& t;
  std::vector<int> tones;
  std::vector<std::string> status_rows;
  int colour = -1;
};

TEST_F(Execute, RefusedColourGivesTheErrorReportAndTheStreamGoesOn) {
  WatchingSpeaker speaker(t);
  Media md{t, mm->canvas, speaker, nullptr};
  execute_command(md, "C16 100,100 50");
  ASSERT_EQ(speaker.tones, std::vector<int>{100});
  EXPECT_EQ(speaker.status_rows[0].substr(26, kGraphicsErrorText.size()), kGraphicsErrorText);
  EXPECT_EQ(speaker.colour, 20);
  EXPECT_GE(m.clock().now(), 2.0);
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  // Redraw screen has removed the message.
  std::string status;
  for (int c = 1; c <= 80; ++c) status.push_back(grid(t.state.screen_rows, c));
  EXPECT_EQ(status, kStatusOfflineText);
  execute_command(md, "C14 320,175 100");
  EXPECT_EQ(t.state.screen_mode, kGraphicsScreen);
  EXPECT_EQ(pixel(420, 175), 14);
}

TEST_F(Execute, RefusedCommandStaysInThePictureList) {
  command("C16 100,100 50");
  EXPECT_EQ(t.picture_list.picture_count, 1);
  EXPECT_TRUE(logged("tone 100 549"));
}

struct HostileCase {
  const char* body;
  bool refused;  // the drawing or sound layer refuses it: the error report follows
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << '"' << c.body << '"';
}

class Hostile : public Execute, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(Hostile, NeverCrashesAndReportsOnlyWhatTheLayerRefuses) {
  command(GetParam().body);
  EXPECT_EQ(logged("tone 100 549"), GetParam().refused) << GetParam().body;
  // The terminal goes on.
  command("V1");
  command("P15 5,5");
  EXPECT_EQ(pixel(5, 5), 15);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Hostile,
    ::testing::Values(
        HostileCase{"C14 32767,32767 32767", false}, HostileCase{"C14 -32768,-32768 32767", false},
        HostileCase{"C14 320,175 -5", true}, HostileCase{"C16 320,175 5", true},
        HostileCase{"C-1 320,175 5", true}, HostileCase{"A15 -32768,0 32767 0,360", false},
        HostileCase{"E14 320,175 32767 .0001", false}, HostileCase{"E14 320,175 32767 1e30", false},
        HostileCase{"E14 320,175 100 -1", true}, HostileCase{"F3 -5,-5 3", false},
        HostileCase{"F3 320,175 9", false}, HostileCase{"F3 320,175 99", true},
        HostileCase{"V2 -32768,0 32767,349", true}, HostileCase{"V2 600,300 10,10", false},
        HostileCase{"L15 -32768,-32768 32767,32767", false},
        HostileCase{"T15 -32768,32767 32767,-32768 0,0", false}, HostileCase{"S440,-5", true},
        HostileCase{"M N99999999999", true}, HostileCase{"MO7", true},
        HostileCase{"M T255 L64 N1N1N1N1N1N1N1N1N1", false},
        HostileCase{"P99999 1e999,-1e999", true}, HostileCase{",,,,,,,", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Execute, FillWhoseBorderNeverOccursFillsTheWindow) {
  command("V2 100,100 200,200");
  command("F3 150,150 9");
  EXPECT_EQ(pixel(100, 100), 3);
  EXPECT_EQ(pixel(200, 200), 3);
  EXPECT_EQ(pixel(99, 150), 0);
  command("F4 50,50 9");  // outside the window: nothing
  EXPECT_EQ(pixel(50, 50), 0);
}

TEST_F(Execute, EndlessMusicNeverHoldsTheLine) {
  // Every command queues two minutes of music; the terminal must keep taking them.
  for (int i = 0; i < 400; ++i) command("M T32 L1 O0 CCCCCCCCCCCCCCC");
  EXPECT_LT(m.clock().now(), 1.0);
}

// Music always plays in the background: a body that asks for the foreground would hold the
// terminal until everything queued has sounded (minutes of whole notes at tempo 32), so it
// is refused like any other string the player cannot play, and the line goes on.
TEST_F(Execute, ForegroundMusicIsRefusedAndNeverHoldsTheLine) {
  for (const char* body : {"MMFT32L1CCCCCCCCCCCCCCCCCCCC", "M mf O3 L4 CDE", "M L4 C MF D"}) {
    command("M T32 L1 O0 CCCCCCCCCCCCCCC");  // two minutes of music waiting
    const double before = m.clock().now();
    command(body);
    EXPECT_LT(m.clock().now() - before, 3.0) << body;  // only the error report's pause
    EXPECT_TRUE(logged("tone 100 549")) << body;
    m.sound().stop_music();
  }
  command("M L4 CDE");  // background music still plays at once
  EXPECT_LT(m.clock().now(), 12.0);
}

}  // namespace
}  // namespace korvel
