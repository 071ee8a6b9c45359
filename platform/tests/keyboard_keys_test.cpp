// BIOS key words for the keys the programs use, and the script key names.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

// Key names, physical keys with modifiers, and characters are turned into pairs of ASCII and scan
// code and compared with the expected values. The name table is run through one lookup loop, with
// a second list of names that must give no key. The last test leaves translation aside and pushes
// ready-made keys into a machine's keyboard buffer to check its press counter.
struct Case {
  const char* name;
  uint8_t ascii, scan;
};

TEST(KeyNames, GiveThePcKeyWords) {
  // Keys without a character have ASCII 0 and are told apart by scan code. Function keys run in
  // blocks of ten: F1 to F10 are 59 to 68, with Shift 84 to 93, with Ctrl from 94 and with Alt up
  // to 113. F11 and F12 lie outside these blocks, from 133 on.
  const Case cases[] = {
      {"a", 'a', 0x1E},
      {"A", 'A', 0x1E},
      {"Enter", 13, 0x1C},
      {"Esc", 27, 0x01},
      {"Backspace", 8, 0x0E},
      {"Tab", 9, 0x0F},
      {"Space", ' ', 0x39},
      {"Alt-R", 0, 19},
      {"Alt-Q", 0, 16},
      {"Alt-P", 0, 25},
      {"Alt-A", 0, 30},
      {"Alt-L", 0, 38},
      {"Alt-Z", 0, 44},
      {"Alt-M", 0, 50},
      {"Alt-1", 0, 120},
      {"Alt-9", 0, 128},
      {"Alt-0", 0, 129},
      {"Alt--", 0, 130},
      {"Alt-=", 0, 131},
      {"F1", 0, 59},
      {"F10", 0, 68},
      {"Shift-F1", 0, 84},
      {"Shift-F10", 0, 93},
      {"Ctrl-F1", 0, 94},
      {"Alt-F10", 0, 113},
      {"F11", 0, 133},
      {"F12", 0, 134},
      {"Shift-F12", 0, 136},
      {"Ctrl-F11", 0, 137},
      {"Alt-F12", 0, 140},
      {"Home", 0, 71},
      {"Up", 0, 72},
      {"PgUp", 0, 73},
      {"Left", 0, 75},
      {"Right", 0, 77},
      {"End", 0, 79},
      {"Down", 0, 80},
      {"PgDn", 0, 81},
      {"Ins", 0, 82},
      {"Del", 0, 83},
      {"Ctrl-Left", 0, 115},
      {"Ctrl-Right", 0, 116},
      {"Ctrl-End", 0, 117},
      {"Ctrl-PgDn", 0, 118},
      {"Ctrl-Home", 0, 119},
      {"Ctrl-PgUp", 0, 132},
      {"Keypad8", 0, 72},
      {"Keypad5", 0, 76},
      {"Keypad0", 0, 82},
      {"Keypad+", '+', 0x4E},
      {"Keypad-", '-', 0x4A},
      {"Keypad*", '*', 0x37},
      {"KeypadEnter", 13, 0x1C},
      {"Ctrl-C", 3, 0x2E},
      {"!", '!', 0x02},
      {"=", '=', 0x0D},
      {"-", '-', 0x0C},
  };
  for (const Case& c : cases) {
    auto k = pc::key_from_name(c.name);
    // An assertion, because the lines below dereference the optional.
    ASSERT_TRUE(k.has_value()) << c.name;
    EXPECT_EQ(k->ascii, c.ascii) << c.name;
    EXPECT_EQ(k->scan, c.scan) << c.name;
  }
}

TEST(KeyNames, UnknownNamesAreRefused) {
  // These are near misses: a modifier with no key after it, numbers just outside F1 to F12, and
  // valid names with one character too many.
  for (const char* bad : {"", "Alt-", "F13", "F0", "Keypad10", "Enterr", "Shift-"})
    EXPECT_FALSE(pc::key_from_name(bad).has_value()) << bad;
}

TEST(KeyWords, NumLockAndShiftTurnKeypadKeysIntoDigits) {
  pc::Modifiers num;
  num.num_lock = true;
  // NumLock changes the ASCII half alone: 0x48 is 72, the scan code Keypad8 has without it.
  EXPECT_EQ(pc::bios_key(pc::PhysKey::kKp8, num), (pc::KeyPress{'8', 0x48}));
  pc::Modifiers shifted;
  shifted.shift = true;
  EXPECT_EQ(pc::bios_key(pc::PhysKey::kKp3, shifted), (pc::KeyPress{'3', 0x51}));
  num.shift = true;  // Shift with NumLock on gives the navigation key again
  EXPECT_EQ(pc::bios_key(pc::PhysKey::kKp3, num), (pc::KeyPress{0, 81}));
}

TEST(KeyWords, TypedCharactersCarryTheirKeysScanCode) {
  EXPECT_EQ(pc::key_for_char('q'), (pc::KeyPress{'q', 0x10}));
  EXPECT_EQ(pc::key_for_char('?'), (pc::KeyPress{'?', 0x35}));
  EXPECT_EQ(pc::key_for_char('\r'), (pc::KeyPress{13, 0x1C}));
  EXPECT_EQ(pc::key_for_char(1), (pc::KeyPress{1, 0x1E}));     // Ctrl-A
  EXPECT_EQ(pc::key_for_char(0xB3), (pc::KeyPress{0xB3, 0}));  // Alt + keypad code
}

// The press count tells keys pressed after a moment from keys already waiting then, and
// taking a key does not change it; a full buffer drops the key uncounted.
TEST(KeyBuffer, PressesCountEveryKeyTakenIntoTheBuffer) {
  pc::Machine m{pc::Config::quiet()};
  pc::Keyboard& k = m.keyboard();
  EXPECT_EQ(k.presses(), 0u);
  k.push(pc::KeyPress{'a', 30});
  const uint64_t mark = k.presses();
  EXPECT_TRUE(k.read_key().has_value());
  EXPECT_EQ(k.presses(), mark);
  for (int i = 0; i < 100; ++i) k.push(pc::KeyPress{'b', 48});
  // The read above emptied the buffer, so of 100 pushes 64 fit and 36 are dropped; the count goes
  // from 1 to 65.
  EXPECT_EQ(k.presses(), mark + 64);
  EXPECT_EQ(m.clock().now(), 0.0);  // counting never rests
}

}  // namespace
