// The terminal side of console programs: PC keys to terminal bytes, terminal cells to PC
// cells and back.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "platform/keyboard.h"
#include "process/term_cells.h"
#include "process/term_keys.h"

namespace {

struct Term {
  Term() : vt(vterm_new(25, 80)) {
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(
        vt, [](const char* s, size_t n, void* u) { static_cast<std::string*>(u)->append(s, n); },
        &out);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Term() { vterm_free(vt); }
  void input(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
  std::string type(pc::KeyPress k) {
    out.clear();
    pc::term::send_key(vt, pc::term::translate_key(k), out);
    return out;
  }
  VTerm* vt;
  VTermScreen* screen;
  std::string out;
};

TEST(TerminalKeys, PcKeysBecomeTerminalBytes) {
  struct Case {
    pc::KeyPress key;
    std::string bytes;
  } cases[] = {
      {pc::key_for_char('a'), "a"},
      {pc::key_for_char('\r'), "\r"},
      {pc::key_for_char(8), "\x7f"},  // Backspace: the tty's erase character
      {{127, 0x0E}, "\x08"},          // Ctrl-Backspace
      {pc::key_for_char(3), "\x03"},  // Ctrl-C
      {pc::key_for_char(27), "\x1b"},
      {{0x82, 0}, "\xc3\xa9"},  // e acute, typed with Alt and the keypad
      {{0, 72}, "\x1b[A"},
      {{0, 75}, "\x1b[D"},
      {{0, 141}, "\x1b[1;5A"},  // Ctrl-Up
      {{0, 83}, "\x1b[3~"},     // Del
      {{0, 59}, "\x1bOP"},      // F1
      {{0, 134}, "\x1b[24~"},   // F12
      {{0, 0x2D}, "\x1bx"},     // Alt-X
      {{0, 120},
       "\x1b"
       "1"},                  // Alt-1
      {{0, 0x0F}, "\x1b[Z"},  // Shift-Tab
      {{0, 0x03}, std::string("\0", 1)},
      {{0, 76}, ""},  // keypad 5 without NumLock sends nothing
  };
  Term t;
  for (const auto& c : cases)
    EXPECT_EQ(t.type(c.key), c.bytes) << int(c.key.ascii) << "/" << int(c.key.scan);
  // Cursor keys follow the mode the program set.
  t.input("\x1b[?1h");
  EXPECT_EQ(t.type({0, 72}), "\x1bOA");
}

TEST(TerminalCells, CodePageAndColours) {
  using pc::term::cp437_from_unicode;
  EXPECT_EQ(cp437_from_unicode('A'), 'A');
  EXPECT_EQ(cp437_from_unicode(0x2500), 0xC4);  // box drawing
  EXPECT_EQ(cp437_from_unicode(0x00E9), 0x82);
  EXPECT_EQ(cp437_from_unicode(0x263A), 0x01);
  EXPECT_EQ(cp437_from_unicode(0x00A0), 0xFF);
  EXPECT_EQ(cp437_from_unicode(0x20AC), '?');  // not in code page 437
  // ANSI order to PC order; bright forms; the 256-colour cube and RGB by nearness.
  EXPECT_EQ(pc::term::pc_colour_for_index(1), 4);
  EXPECT_EQ(pc::term::pc_colour_for_index(4), 1);
  EXPECT_EQ(pc::term::pc_colour_for_index(11), 14);
  EXPECT_EQ(pc::term::pc_colour_for_index(226), 14);  // 255,255,0
  EXPECT_EQ(pc::term::pc_colour_for_index(255), 15);
  EXPECT_EQ(pc::term::nearest_pc_colour(160, 90, 10), 6);

  Term t;
  // Defaults take the caller's colours; bold brightens, reverse swaps.
  t.input("d\x1b[1;31mb\x1b[0;7;32;44mr");
  VTermScreenCell cell;
  auto attr = [&](int col) {
    vterm_screen_get_cell(t.screen, VTermPos{0, col}, &cell);
    return pc::term::cell_attribute(cell, 15, 1);
  };
  EXPECT_EQ(attr(0), 0x1F);
  EXPECT_EQ(attr(1), 0x1C);
  EXPECT_EQ(attr(2), 0x21);
}

TEST(TerminalCells, PaintedCellsReadBackUnchanged) {
  Term t;
  const uint8_t attrs[] = {0x07, 0x1F, 0x4E, 0x70, 0x8A, 0xF1};
  const uint8_t chars[] = {'x', 0xC4, 0x01, 0xDB, 0xFF, 0x82};
  std::string s;
  for (size_t i = 0; i < sizeof attrs; ++i) s += pc::term::paint_cell(chars[i], attrs[i]);
  t.input(s);
  VTermScreenCell cell;
  for (size_t i = 0; i < sizeof attrs; ++i) {
    vterm_screen_get_cell(t.screen, VTermPos{0, int(i)}, &cell);
    EXPECT_EQ(pc::term::cell_char(cell), chars[i]) << i;
    EXPECT_EQ(pc::term::cell_attribute(cell, 7, 0), attrs[i]) << i;
  }
}

}  // namespace
