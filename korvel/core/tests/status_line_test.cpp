// The status line in each of its states, and Redraw screen from the store.
#include <gtest/gtest.h>

#include "korvel/core/screen.h"
#include "korvel/core/scroll_back_viewer.h"
#include "korvel/serial/tests/fake_uart.h"
#include "terminal_fixture.h"

namespace korvel {
namespace {

// The port is opened after the base SetUp has prepared the screen. Carrier is raised here because
// without it the status line shows only the offline text.
struct KorvelStatusLine : testing::TerminalFixture {
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  void SetUp() override {
    TerminalFixture::SetUp();
    t.serial.open("COM2:2400,N,8,1,RB16384");
    com2.msr |= 0x80;  // carrier
  }
};

TEST_F(KorvelStatusLine, States) {
  const std::string online(kStatusOnlineText);
  struct Case {
    const char* what;
    int16_t capture, download, edit;
    std::string edit_buffer;
    bool carrier;
    std::string row;
  } cases[] = {
      {"online", 0, 0, 0, "", true, padded(online + "     Capture OFF")},
      {"capture", 1, 0, 0, "", true, padded(online + "     Capture ON ")},
      {"download", 0, kDownloadBlockSent, 0, "", true,
       padded("Receiving file from Velmora" + std::string(34, ' ') + "Total Blocks  40 ")},
      {"cancelled download", 0, kDownloadCancelled, 0, "", true,
       padded(online + "     Capture OFF")},
      {"edit line", 0, 0, 1, "abc", true, padded("abc")},
      {"offline", 1, kDownloadBlockSent, 1, "abc", false, std::string(kStatusOfflineText)},
  };
  t.hooks.download_total_blocks = [](Terminal&) -> int32_t { return 40; };
  for (const Case& c : cases) {
    t.state.capture_on = c.capture;
    t.state.download_state = c.download;
    t.state.edit_line_on = c.edit;
    t.state.edit_buffer = c.edit_buffer;
    t.state.edit_length = int16_t(c.edit_buffer.size());
    if (c.carrier)
      com2.msr |= 0x80;
    else
      com2.msr &= 0x7F;
    draw_status_line(t);
    EXPECT_EQ(screen_row(25), c.row) << c.what;
  }
}

// The colour pairs of the prompts and messages as text attributes: a bright background never
// makes text blink (the file-name prompt's 1 on 15 stays readable); 16 added to the
// foreground does.
TEST_F(KorvelStatusLine, BrightBackgroundsAreSteadyAndOnlyBlinkingForegroundsBlink) {
  struct Case {
    int fg, bg;
    uint8_t attribute;
  } cases[] = {{1, 15, 0x71}, {1, 7, 0x71},  {15, 1, 0x1F}, {9, 7, 0x79},
               {20, 7, 0xF4}, {31, 1, 0x9F}, {15, 2, 0x2F}};
  for (const Case& c : cases) {
    clear_status_row(t, c.fg, c.bg);
    EXPECT_EQ(m.text().attribute(), c.attribute) << c.fg << " on " << c.bg;
    EXPECT_EQ(m.text().attr_at(25, 40), c.attribute) << c.fg << " on " << c.bg;
  }
}

// Forty lines, each with a line end, leave the cursor on an empty row 24 with rows 18 to 40 above
// it, so 17 is the last to have scrolled off.
TEST_F(KorvelStatusLine, RedrawRepaintsFromTheStoreAndScrollBackPagesOverIt) {
  for (int i = 1; i <= 40; ++i) feed("row " + std::to_string(i) + "\r\n");
  std::string before = screen_row(3);
  m.text().clear();
  redraw_screen(t);
  EXPECT_EQ(screen_row(3), before);
  scroll_back_page_back(t);
  EXPECT_EQ(t.state.view_back_page, 1);
  EXPECT_EQ(screen_row(24), padded("row 17"));  // the newest line that left the screen
  EXPECT_EQ(screen_row(25), padded(std::string(25, ' ') + ">>> Viewing back 1 Pages <<<"));
  // Eight steps back in all stop at page 5, so five steps forward are enough to return to the live
  // screen.
  for (int i = 0; i < 7; ++i) scroll_back_page_back(t);
  EXPECT_EQ(t.state.view_back_page, 5);
  feed("new");  // written over the page, at the live cursor
  EXPECT_EQ(screen_row(24), padded("new"));
  EXPECT_EQ(store_row(24), padded("new"));
  for (int i = 0; i < 5; ++i) scroll_back_page_forward(t);
  EXPECT_EQ(t.state.view_back_page, 0);
  EXPECT_EQ(screen_row(3), before);
}

}  // namespace
}  // namespace korvel
