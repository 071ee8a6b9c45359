// The pop-up status window: the frame, the centred lines, the progress row, and the screen
// underneath put back exactly, attributes included.
#include "korvel/transfer/status_window.h"

#include <gtest/gtest.h>

#include <map>

#include "korvel/transfer/transfer_module.h"
#include "platform/machine.h"

namespace korvel {
namespace {

// Runs the window against an emulated machine's text memory and reads the result back cell by
// cell. `screen` refers into `m`, so `m` must stay declared before it. Rows and columns count from
// 1, and `status_window` gets the same `w` on each call because the open flag and the window's
// other state live there.
struct KorvelStatusWindow : ::testing::Test {
  pc::Machine m{pc::Config::quiet()};
  StatusWindow w;
  pc::TextScreen& screen = m.text();
  void SetUp() override { screen.set_text_mode(25); }
  std::string row(int r, int from, int n) {
    std::string s;
    for (int c = from; c < from + n; ++c) s.push_back(char(screen.char_at(r, c)));
    return s;
  }
};

TEST_F(KorvelStatusWindow, OpensWithTwoCentredLinesUpdatesRow14AndRestoresTheScreen) {
  // Neighbouring cells differ in both character and attribute, so a restore that is shifted by a
  // cell or forgets the attributes shows up in the final comparison.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) screen.put(r, c, uint8_t('A' + (r + c) % 26), uint8_t(r * 3 + c));
  std::vector<uint16_t> before;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      before.push_back(uint16_t(screen.char_at(r, c) << 8 | screen.attr_at(r, c)));

  // On a closed window the text is split at the bar into rows 11 and 12. The spaces around the bar
  // stay and count in the centring.
  status_window(m, w, "XModem CRC Send  |  PICTURE.PXL- 12 Blocks");
  EXPECT_EQ(w.open_flag, kTrue);
  EXPECT_EQ(row(10, 20, 40), "\xC9" + std::string(38, '\xCD') + "\xBB");
  EXPECT_EQ(row(13, 20, 40), "\xBA" + std::string(38, ' ') + "\xBA");
  EXPECT_EQ(row(15, 20, 40), "\xC8" + std::string(38, '\xCD') + "\xBC");
  EXPECT_EQ(row(11, 22, 35), centred_line("XModem CRC Send  "));
  EXPECT_EQ(row(12, 22, 35), centred_line("  PICTURE.PXL- 12 Blocks"));
  // The first part is 17 characters with its two trailing spaces: (35 - 17) / 2 = 9 blanks before
  // the X. Trimmed to 15 it would get 10.
  EXPECT_EQ(row(11, 22, 35).substr(0, 10), std::string(9, ' ') + "X");
  for (int c = 20; c < 60; ++c) EXPECT_EQ(screen.attr_at(12, c), 112) << c;
  // Row 9, column 20 is entry (9 - 1) * 80 + 19 = 659; the character sits in the high byte.
  EXPECT_EQ(screen.char_at(9, 20), before[size_t(8 * 80 + 19)] >> 8);  // outside untouched

  // Once the window is open, a text replaces only the progress row and the two heading lines stay.
  status_window(m, w, "Sent Block  3");
  EXPECT_EQ(row(14, 22, 35), centred_line("Sent Block  3"));
  EXPECT_EQ(row(11, 22, 35), centred_line("XModem CRC Send  "));

  // An empty text closes an open window and puts the saved cells back.
  status_window(m, w, "");
  EXPECT_EQ(w.open_flag, kFalse);
  std::vector<uint16_t> after;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      after.push_back(uint16_t(screen.char_at(r, c) << 8 | screen.attr_at(r, c)));
  EXPECT_EQ(after, before);
}

TEST_F(KorvelStatusWindow, CentringAndLongLines) {
  EXPECT_EQ(centred_line(""), std::string(35, ' '));
  // An odd spare column goes to the right: 33 blanks split into 16 and 17.
  EXPECT_EQ(centred_line("ab"), std::string(16, ' ') + "ab" + std::string(17, ' '));
  EXPECT_EQ(centred_line(std::string(35, 'x')), std::string(35, 'x'));
  EXPECT_EQ(centred_line(std::string(50, 'y')), std::string(35, 'y'));  // cut, not refused
}

// The empty text means close only while `open_flag` is set; a caller that closes twice opens a
// blank window.
TEST_F(KorvelStatusWindow, AnEmptyTextOnAClosedWindowOpensItEmpty) {
  status_window(m, w, "");
  EXPECT_EQ(w.open_flag, kTrue);
  EXPECT_EQ(row(11, 20, 40), "\xBA" + std::string(38, ' ') + "\xBA");
}

TEST_F(KorvelStatusWindow, AMonochromeAdapterIsWrittenAtB000) {
  std::map<uint32_t, uint8_t> mono;
  pc::Bus::Mapping mono_window = m.bus().map_memory(
      0xB0000, 0xB7FFF, [&](uint32_t a) { return mono.count(a) ? mono[a] : uint8_t(0); },
      [&](uint32_t a, uint8_t v) { mono[a] = v; });
  // The BIOS keeps the display controller's port at 0040:0063, and 3B4h is the monochrome one. It
  // must be set before the window opens.
  m.bus().pokew(0x40, 0x63, 0x3B4);
  status_window(m, w, "Hi");
  EXPECT_EQ(w.video_segment, 0xB000);
  // Row 10, column 20 lies at 9 * 160 + 19 * 2 = 1478, two bytes per cell with the attribute
  // second.
  EXPECT_EQ(mono[0xB0000 + 9 * 160 + 19 * 2], 0xC9);
  EXPECT_EQ(mono[0xB0000 + 9 * 160 + 19 * 2 + 1], 112);
  EXPECT_EQ(screen.char_at(10, 20), ' ');  // colour memory untouched
}

}  // namespace
}  // namespace korvel
