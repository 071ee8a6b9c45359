// The key dispatcher: the translation table of extended keys, macro expansion, pacing of
// multi-character texts, command keys and the toggles they run.
#include "korvel/core/key_dispatch.h"

#include <gtest/gtest.h>

#include "korvel/core/key_codes.h"
#include "korvel/core/terminal_state.h"
#include "korvel/core/toggles.h"
#include "korvel/serial/tests/fake_uart.h"
#include "terminal_fixture.h"

namespace korvel {
namespace {

// Follows a key from its scan code to its effect. The first two tests call translate_extended_key
// and expand_macro directly, with no terminal. The fixture tests go through dispatch_key, which
// either sends text to the fake COM2 or runs an entry of t.commands, and they check bytes sent,
// screen, clock and state. install_core_commands must run in SetUp before the command keys are
// pressed.
TEST(KorvelTranslateExtendedKey, Table) {
  Settings s;
  s.dial_number = "555-0124";
  s.macros[1] = "one";
  s.macros[10] = "ten~";
  s.macros[11] = "eleven";
  s.macros[12] = "a|b";
  // The shifted function keys below send ten ESC characters and then one letter.
  const std::string esc10(10, '\x1b');
  struct Case {
    uint8_t scan;
    std::string text;
  } cases[] = {
      {scan::kUp, "\x0b"},
      {scan::kLeft, "\x08"},
      {scan::kRight, "\x0c"},
      {scan::kDown, "\x0a"},
      {scan::kIns, ""},
      {scan::kDel, "\x7f"},
      {scan::kCtrlPgDn, "\x14"},
      {scan::kCtrlHome, "\x1f"},
      {scan::kCtrlPgUp, "\x12"},
      {scan::kShiftF1, "ATDT555-0124\r"},
      {scan::kShiftF2, esc10 + "C"},
      {86, esc10 + "E"},
      {87, esc10 + "A"},
      {88, esc10 + "G"},
      {89, esc10 + "I"},
      {90, esc10 + "P"},
      {91, esc10 + "T"},
      {92, esc10 + "V"},
      {scan::kShiftF10, esc10 + "L"},
      {scan::kF1, "one"},
      {61, ""},
      {scan::kF10, "ten\x1b"},
      {scan::kF11, "eleven"},
      {scan::kF12, "a\rb"},
      {37, "\x07"},
      {scan::kEnd, "\x07"},  // ALT-K; End without pictures
  };
  // In macro text "|" becomes a carriage return and "~" becomes ESC, so F12's "a|b" is expected as
  // "a\rb".
  for (const Case& c : cases) {
    KeyTranslation k = translate_extended_key(c.scan, s);
    EXPECT_EQ(k.kind, KeyTranslation::kSend) << int(c.scan);
    EXPECT_EQ(k.text, c.text) << int(c.scan);
  }
  // Home stands outside the table because its kind is not kSend.
  EXPECT_EQ(translate_extended_key(scan::kHome, s).kind, KeyTranslation::kClearScreen);
}

TEST(KorvelExpandMacro, MarksAndLength) {
  EXPECT_EQ(expand_macro("hello|"), "hello\r");
  EXPECT_EQ(expand_macro("~~~"), "\x1b\x1b\x1b");
  EXPECT_EQ(expand_macro(""), "");
  // Expansion stops at 256 characters; the other 44 are dropped.
  EXPECT_EQ(expand_macro(std::string(300, 'x')).size(), 256u);
}

struct KorvelDispatch : testing::TerminalFixture {
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  void SetUp() override {
    TerminalFixture::SetUp();
    t.serial.open("COM2:2400,N,8,1,RB16384");
    install_core_commands(t);
  }
  // An extended key is two characters, a zero byte and then the scan code.
  void key(uint8_t scan) { dispatch_key(t, std::string(1, '\0') + char(scan)); }
};

TEST_F(KorvelDispatch, PlainKeysGoOutAtOnceWithoutEcho) {
  double before = m.clock().now();
  dispatch_key(t, "a");
  EXPECT_EQ(com2.tx, "a");
  EXPECT_EQ(screen_row(1), padded(""));
  // One paced character would take two ticks, about 0.11 s, so staying under 0.05 s shows that a
  // plain key is not paced.
  EXPECT_LT(m.clock().now() - before, 0.05);
}

TEST_F(KorvelDispatch, MacrosArePacedTwoTicksACharacterAndIncomingTextShows) {
  t.settings.macros[3] = "hello|";
  // This text waits before the key is pressed, and no main-loop turn runs here, so it can reach
  // row 1 only while dispatch_key is pacing the macro.
  com2.arrive("echo");
  double before = m.clock().now();
  key(61);  // F3
  EXPECT_EQ(com2.tx, "hello\r");
  // "hello|" expands to six characters; at two ticks each that is 12 ticks of 1/18.2 s, about 0.66
  // s. The tolerance is roughly one tick.
  EXPECT_NEAR(m.clock().now() - before, 12 / 18.2, 0.06);
  EXPECT_EQ(screen_row(1), padded("echo"));
}

TEST_F(KorvelDispatch, HomeClearsTheScreen) {
  feed("some text");
  key(scan::kHome);
  EXPECT_EQ(screen_row(1), padded(""));
  EXPECT_EQ(com2.tx, "");
}

TEST_F(KorvelDispatch, ModulesAddCommandsToTheTable) {
  int runs = 0;
  t.commands[scan::kAltC] = [&](Terminal&) { ++runs; };
  key(scan::kAltC);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(com2.tx, "");
}

TEST_F(KorvelDispatch, BlinkPeriodStopsAtItsLimits) {
  for (int i = 0; i < 10; ++i) key(scan::kAlt9);
  EXPECT_EQ(t.state.blink_period, 16384);
  // Starts from the 16384 left by the first loop, so these presses cross the whole range down to
  // 2.
  for (int i = 0; i < 20; ++i) key(scan::kAlt0);
  EXPECT_EQ(t.state.blink_period, 2);
}

TEST_F(KorvelDispatch, TogglesCycleTheirValues) {
  // Four presses pass through all four values, wrapping from 0 to 3.
  int16_t modes[] = {2, 1, 0, 3};
  for (int16_t mode : modes) {
    key(scan::kAltO);
    EXPECT_EQ(t.state.multimedia_mode, mode);
  }
  EXPECT_EQ(multimedia_message(1), ">>> PXL Multi-Media Graphics OFF / Sound ON <<<");

  // Puts text on the screen first, so that the empty rows checked after the switch prove that both
  // screen and store were cleared.
  feed("text");
  key(scan::kAltEquals);
  EXPECT_EQ(t.state.screen_rows, 43);
  EXPECT_EQ(m.text().rows(), 43);
  EXPECT_EQ(screen_row(1), padded(""));
  EXPECT_EQ(store_row(1), padded(""));
  EXPECT_EQ(screen_row(43).substr(0, 14), "Shift F1 - Dir");  // the status line moved down
  // Asks for 99 rows down; the cursor stops at 42, just above the status line in row 43.
  feed("\x1b[99B");
  EXPECT_EQ(t.state.cursor_row, 42);
  key(scan::kAltEquals);
  EXPECT_EQ(m.text().rows(), 25);

  key(scan::kAltMinus);
  EXPECT_EQ(t.state.system_type, 1);
  key(scan::kAltMinus);
  EXPECT_EQ(t.state.system_type, 0);
}

}  // namespace
}  // namespace korvel
