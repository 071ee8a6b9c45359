// A main-loop turn: the background download's counting of turn signals, the carrier watch,
// and the order in which keys and received text are taken.
#include "korvel/core/main_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "korvel/serial/tests/fake_uart.h"
#include "terminal_fixture.h"

namespace korvel {
namespace {

struct KorvelMainLoop : testing::TerminalFixture {
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  std::vector<int16_t> requests;
  void SetUp() override {
    TerminalFixture::SetUp();
    t.serial.open("COM2:2400,N,8,1,RB16384");
    t.hooks.download_request = [this](Terminal&, int16_t s) { requests.push_back(s); };
  }
};

TEST_F(KorvelMainLoop, DownloadStepTable) {
  struct Case {
    int16_t state, go, countdown;
    int16_t state_after, countdown_after;
    std::vector<int16_t> requests;
  } cases[] = {
      {1, 0, 0, 1, 0, {1}},  // the start request needs no turn signal
      {2, 0, 5, 2, 5, {}},   // waits for a turn signal
      {2, 1, 5, 2, 5, {2}},  {3, 1, 5, 3, 5, {3}}, {14, 1, 0, 0, 0, {}},
      {12, 1, 5, 12, 4, {}}, {12, 1, 1, 2, 0, {}},  // five signals without a reply: asked again
      {11, 1, 1, 1, 0, {}},  {5, 1, 0, 5, 0, {}},   // states 4..9 do nothing
  };
  for (const Case& c : cases) {
    requests.clear();
    t.state.download_state = c.state;
    t.state.download_go = c.go;
    t.state.download_countdown = c.countdown;
    download_step(t);
    EXPECT_EQ(t.state.download_state, c.state_after) << c.state;
    EXPECT_EQ(t.state.download_countdown, c.countdown_after) << c.state;
    EXPECT_EQ(requests, c.requests) << c.state;
    if (c.state != 1) {
      EXPECT_EQ(t.state.download_go, 0) << c.state;
    }
  }
}

TEST_F(KorvelMainLoop, CarrierChangeBeepsAndRedrawsTheStatusLine) {
  main_loop_turn(t);
  EXPECT_EQ(screen_row(25).substr(0, 8), "Shift F1");
  com2.msr |= 0x80;
  main_loop_turn(t);
  EXPECT_EQ(t.state.carrier_seen, -1);
  EXPECT_EQ(screen_row(25).substr(0, 8), "ALT Q - ");
  com2.msr &= 0x7F;
  main_loop_turn(t);
  EXPECT_EQ(t.state.carrier_seen, 0);
  EXPECT_EQ(screen_row(25).substr(0, 8), "Shift F1");
}

// A carrier that drops right after the watch has read it (the modem hangs up in that
// moment) is still noticed: the next turn beeps and shows the offline status line.
TEST_F(KorvelMainLoop, CarrierDropJustAfterTheReadingIsNoticedNextTurn) {
  com2.msr |= 0x80;
  main_loop_turn(t);
  ASSERT_EQ(t.state.carrier_seen, -1);
  ASSERT_EQ(screen_row(25).substr(0, 8), "ALT Q - ");
  com2.after_msr_read = [this] {
    com2.msr &= 0x7F;
    com2.after_msr_read = nullptr;
  };
  main_loop_turn(t);
  double before = m.clock().now();
  main_loop_turn(t);
  EXPECT_GE(m.clock().now() - before, 0.2);  // the beep holds the turn for its length
  EXPECT_EQ(t.state.carrier_seen, 0);
  EXPECT_EQ(screen_row(25).substr(0, 8), "Shift F1");
}

TEST_F(KorvelMainLoop, ReceivedTextIsShownInOneTurn) {
  com2.arrive("\x1b[2;3Hin one turn");
  main_loop_turn(t);
  EXPECT_EQ(screen_row(2), padded("  in one turn"));
  EXPECT_EQ(t.serial.count(), 0);
}

// The graphics cursor blink on both clocks: the virtual clock counts plain turns however much
// time passes, the real clock counts a turn that lasted long (the machine rested) as the
// turns a millisecond loop would have made meanwhile.
struct GraphicsCursorBlink : ::testing::Test {
  int ticks = 0;
  void turns(pc::Machine& m, int period, double rested, int n) {
    Terminal t{m};
    t.state.screen_mode = kGraphicsScreen;
    t.state.blink_period = int16_t(period);
    t.hooks.graphics_cursor_tick = [this](Terminal&, bool) { ++ticks; };
    main_loop_turn(t);  // the first turn starts the count
    t.state.blink_clock -= rested;
    if (m.clock().is_virtual()) m.clock().advance_virtual(rested);
    for (int i = 0; i < n; ++i) main_loop_turn(t);
  }
};

TEST_F(GraphicsCursorBlink, VirtualClockCountsTurns) {
  pc::Machine m{pc::Config::quiet()};
  turns(m, 4, 60.0, 4);  // a minute passes; five turns in all do not reach the sixth
  EXPECT_EQ(ticks, 0);
  turns(m, 4, 0, 6);  // the sixth turn blinks
  EXPECT_EQ(ticks, 1);
}

TEST_F(GraphicsCursorBlink, RealClockCountsTheTimeATurnTook) {
  pc::Config cfg = pc::Config::quiet();
  cfg.virtual_clock = false;
  pc::Machine m{cfg};
  turns(m, 1024, 5.0, 1);  // five seconds at a millisecond a turn: well past 1024 turns
  EXPECT_EQ(ticks, 1);
  ticks = 0;
  turns(m, 16384, 0, 3);  // turns right after the start do not reach 16 seconds
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace korvel
