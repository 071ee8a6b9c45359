// The incoming stream on a headless screen: cursor movement, wrapping and scrolling, colours,
// clearing, and bytes a peer might send to break it.
#include "korvel/core/character_processor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "korvel/core/terminal_state.h"
#include "terminal_fixture.h"

namespace korvel {
namespace {

using KorvelStream = testing::TerminalFixture;

// All cases run on a screen of 25 rows, so the terminal area is rows 1 to 24 and movement off one
// edge comes in at the other. The overshoot is not carried along: 5 to the right from column 79
// lands on column 1 of the next row, not column 4, and 5 up from row 3 lands on row 24, not 22.
TEST_F(KorvelStream, CursorMovementTable) {
  struct Case {
    const char* what;
    std::string setup;  // sent first
    std::string input;
    int16_t row, col;
  } cases[] = {
      {"carriage return", "\x1b[5;10H", "\r", 5, 1},
      {"line feed keeps the column", "\x1b[5;10H", "\n", 6, 10},
      {"ASCII 12 moves right", "\x1b[5;10H", "\x0c", 5, 11},
      {"ASCII 11 moves up", "\x1b[5;10H", "\x0b", 4, 10},
      {"backspace", "\x1b[5;10H", "\b", 5, 9},
      {"backspace at column 1 wraps up", "\x1b[5;1H", "\b", 4, 80},
      {"up from row 1 goes to the bottom", "\x1b[1;3H", "\x0b", 24, 3},
      {"ESC [ 5 A at row 3", "\x1b[3;1H", "\x1b[5A", 24, 1},
      {"ESC [ C past column 80", "\x1b[2;79H", "\x1b[5C", 3, 1},
      {"ESC [ D below column 1", "\x1b[2;3H", "\x1b[5D", 1, 80},
      {"ESC [ H homes", "\x1b[9;9H", "\x1b[H", 1, 1},
      {"ESC [ 5 H", "", "\x1b[5H", 5, 1},
      {"save and restore", "\x1b[7;8H\x1b[s\x1b[H", "\x1b[u", 7, 8},
      {"huge movement wraps once", "\x1b[3;3H", "\x1b[99999B", 24, 3},
      {"huge column", "\x1b[3;3H", "\x1b[32767C", 4, 1},
      {"text advances", "\x1b[2;1H", "abc", 2, 4},
      {"write in column 80 wraps", "\x1b[2;80H", "x", 3, 1},
  };
  for (const Case& c : cases) {
    // The cases share one terminal, so each starts from a cleared screen instead of the text and
    // scrolling the case before it left.
    clear_screen(t);
    feed(c.setup);
    feed(c.input);
    EXPECT_EQ(t.state.cursor_row, c.row) << c.what;
    EXPECT_EQ(t.state.cursor_col, c.col) << c.what;
    // The state's cursor decides where the next character is written, while the machine keeps the
    // one the user sees. They are separate values, so both are compared.
    EXPECT_EQ(m.text().row(), c.row) << c.what;  // the visible cursor follows
    EXPECT_EQ(m.text().col(), c.col) << c.what;
  }
}

TEST_F(KorvelStream, TextGoesToScreenAndStoreAtTheCursor) {
  feed("\x1b[3;5HHello");
  // Four blanks stand before the text because it starts at column 5. The screen and its line store
  // are separate copies, and a write has to reach both.
  EXPECT_EQ(screen_row(3), padded("    Hello"));
  EXPECT_EQ(store_row(3), padded("    Hello"));
  // The high digit is `back_colour` 1 and the low digit `text_colour` 7, giving 1 * 16 + 7 = 0x17.
  EXPECT_EQ(m.text().attr_at(3, 5), 0x17);  // light grey on blue: the start colours
}

TEST_F(KorvelStream, BottomRowColumn80ScrollsOnceAndKeepsTheStatusLine) {
  feed("first line");
  // Taken before the scroll, because row 25 must come through it unchanged.
  std::string status = screen_row(25);
  feed("\x1b[24;80H");
  // X fills column 80 of row 24 and the wrap scrolls at once, taking X up to row 23. Y then lands
  // in column 1 of the blank row 24, which leaves the cursor at column 2.
  feed("XY");
  EXPECT_EQ(t.state.cursor_row, 24);
  EXPECT_EQ(t.state.cursor_col, 2);
  EXPECT_EQ(screen_row(23).back(), 'X');
  EXPECT_EQ(screen_row(24), padded("Y"));
  EXPECT_EQ(store_row(24), padded("Y"));
  EXPECT_EQ(screen_row(25), status);
  // The single scroll pushed out row 1, so its text is now the newest scroll-back line.
  EXPECT_EQ(line_text(t.scroll_back_store.line(120)), padded("first line"));
}

TEST_F(KorvelStream, ScrollBackKeepsTheNewest120Lines) {
  for (int i = 1; i <= 200; ++i) feed("line " + std::to_string(i) + "\r\n");
  // 200 lines written from row 1: lines 1..177 scrolled off, 178..200 are on the screen.
  EXPECT_EQ(line_text(t.scroll_back_store.line(120)), padded("line 177"));
  // The store has taken 177 lines into 120 slots, so the ring has gone round once and the oldest
  // line left is 177 - 120 + 1 = 58.
  EXPECT_EQ(line_text(t.scroll_back_store.line(1)), padded("line 58"));
  EXPECT_EQ(store_row(23), padded("line 200"));
}

TEST_F(KorvelStream, ClearingSequences) {
  for (const char* clear : {"\x1b[2J", "\x1b[J"}) {
    // Written again for each form, so that the second one also has something to clear.
    feed("\x1b[4;4Hsome text");
    feed(clear);
    EXPECT_EQ(t.state.cursor_row, 1);
    EXPECT_EQ(t.state.cursor_col, 1);
    EXPECT_EQ(screen_row(4), padded(""));
    EXPECT_EQ(store_row(4), padded(""));
  }
  // Clearing starts at the cursor's own column: from column 5, columns 1 to 4 keep "0123" and the
  // cursor stays where it is.
  feed("\x1b[2;1H0123456789\x1b[2;5H\x1b[K");
  EXPECT_EQ(screen_row(2), padded("0123"));
  EXPECT_EQ(store_row(2), padded("0123"));
  EXPECT_EQ(t.state.cursor_col, 5);
}

TEST_F(KorvelStream, ColoursReachTheScreen) {
  // Value 1 turns bold on, then 31 picks palette entry 4 and adds 8 for bold, giving 12 on the
  // starting background 1. Value 0 sets 7 on 0, and 44 changes only the background, to palette
  // entry 1.
  feed("\x1b[1;31mR\x1b[0mG\x1b[44mB");
  EXPECT_EQ(m.text().attr_at(1, 1), 0x1C);  // bright red on blue
  EXPECT_EQ(m.text().attr_at(1, 2), 0x07);  // light grey on black
  EXPECT_EQ(m.text().attr_at(1, 3), 0x17);  // light grey on blue
  feed("\x1b[5mZ");
  // Value 5 adds 16 to the text colour, which shows as the top bit of the attribute: 0x80 + 0x10 +
  // 0x07 = 0x97.
  EXPECT_EQ(m.text().attr_at(1, 4), 0x97);  // blinking
}

TEST_F(KorvelStream, SwallowedSequencesShowNothing) {
  // The "h" does not end the sequence, so the ten characters lost are "[?7hello w".
  feed("\x1b[?7hello world!");
  // ESC and ten characters vanish; the rest is text.
  EXPECT_EQ(screen_row(1), padded("orld!"));
  clear_screen(t);
  // Without a "[" after ESC the sequence is over at once, and only the "x" is lost with it.
  feed("\x1bxAB");
  EXPECT_EQ(screen_row(1), padded("AB"));
}

TEST_F(KorvelStream, ControlCodesAndTurnSignals) {
  // The length is given because a plain C string would end at the NUL. The NUL takes up no column.
  feed(std::string("a\0b", 3));
  EXPECT_EQ(screen_row(1), padded("ab"));
  // With no download running, ASCII 4 and ASCII 26 are ordinary characters.
  feed("\x04\x1a");
  EXPECT_EQ(screen_row(1).substr(0, 4), "ab\x04\x1a");
  // A turn signal during a download is consumed; the next character clears it again.
  t.state.download_state = kDownloadBlockSent;
  feed("\x1a");
  EXPECT_EQ(t.state.download_go, 1);
  // The signal sets `download_go` again and the "q" puts it back to 0, while still being shown as
  // text in column 5.
  feed("\x1aq");
  EXPECT_EQ(t.state.download_go, 0);
  EXPECT_EQ(screen_row(1).substr(0, 5), "ab\x04\x1aq");
  t.state.download_state = kDownloadCancelled;
  feed("\x1a");
  EXPECT_EQ(t.state.download_state, kDownloadIdle);
}

// A bell sounds for a quarter second and ends by itself, also while a command holds the
// main loop right after it (a dialogue, a PXL wait); bells while it sounds merge into it.
TEST(KorvelBell, EndsOnTimeWhileTheLoopIsHeldAndMerges) {
  // This test builds its own machine, since the capture directory that receives sound.log is part
  // of the configuration. Emptying the directory first keeps an earlier run's log out of the
  // comparison.
  auto dir = std::filesystem::temp_directory_path() / "korvel_core_tests" / "bell";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  pc::Config config = testing::headless_config();
  config.capture_dir = dir.string();
  pc::Machine m{config};
  Terminal t{m};
  m.text().set_text_mode(t.state.screen_rows);
  clear_screen(t);
  for (int i = 0; i < 1000; ++i) process_character(t, '\a');
  // A thousand bells must not move the virtual clock, which shows that none of them waits for its
  // tone to end.
  EXPECT_EQ(m.clock().now(), 0.0);
  EXPECT_EQ(m.text().char_at(1, 1), ' ');
  m.clock().advance_virtual(3.0);  // the main loop held
  process_character(t, '\a');
  std::ifstream log(dir / "sound.log");
  std::stringstream text;
  text << log.rdbuf();
  // The first thousand bells merge into one tone of 250 ms. It is long over at 3 seconds, so the
  // last bell starts a second one.
  EXPECT_EQ(text.str(), "0.000 tone 800 250\n3.000 tone 800 250\n");
}

TEST_F(KorvelStream, HooksReceiveFramesAndPxlCommands) {
  std::string pxl, frame;
  // Stands in for the PXL framing: a non-zero count keeps the following characters coming to this
  // hook, and "*" sets it to 0, so "y" is text again.
  t.hooks.pxl_framing = [&](Terminal& term, uint8_t c) {
    pxl.push_back(char(c));
    term.state.pxl_collector.count = c == '*' ? 0 : 1;
  };
  t.hooks.download_frame = [&](Terminal& term) {
    for (int i = 0; i < 3; ++i) frame.push_back(char(take_received_byte(term)));
  };
  // The literal is split because "C1" are hexadecimal digits and would otherwise be read as part
  // of the \x1f escape.
  t.received.text =
      "x\x1f"
      "C1*y";
  t.received.pos = 0;
  // The position is read afresh on each turn because a hook may move it. The frame hook below
  // takes "*U0" from the same text, and those bytes must not be processed a second time.
  while (t.received.pos < t.received.text.size())
    process_character(t, uint8_t(t.received.text[t.received.pos++]));
  EXPECT_EQ(pxl,
            "\x1f"
            "C1*");
  EXPECT_EQ(screen_row(1), padded("xy"));

  // ASCII 4 announces a frame only while a download is running. The hook gets the bytes after it,
  // and "z" follows "xy" on the screen.
  t.state.download_state = kDownloadBlockSent;
  t.received.text =
      "\x04"
      "*U0z";
  t.received.pos = 0;
  while (t.received.pos < t.received.text.size())
    process_character(t, uint8_t(t.received.text[t.received.pos++]));
  EXPECT_EQ(frame, "*U0");
  EXPECT_EQ(screen_row(1), padded("xyz"));
}

TEST_F(KorvelStream, RandomBytesKeepTheStateValid) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    process_character(t, uint8_t(rng()));
    ASSERT_GE(t.state.cursor_row, 1);
    ASSERT_LE(t.state.cursor_row, t.state.screen_rows - 1);
    ASSERT_GE(t.state.cursor_col, 1);
    ASSERT_LE(t.state.cursor_col, 80);
    // Unfinished sequences must not let the collected text grow without limit, whatever the peer
    // sends.
    ASSERT_LE(t.state.escape_state.parameter_text.size(), 10u);
  }
}

// The receive poll draws plain text a row piece at a time and takes sequences without a call
// per character: it must leave exactly what one character after another leaves.
TEST(KorvelReceivePoll, LeavesWhatOneCharacterAtATimeLeaves) {
  std::mt19937 rng(11);
  // About half the picks are runs of one letter, up to 90 long so that some must cross a row end.
  // The rest are whole sequences, some of which put the cursor near the right edge or the bottom
  // row, and single random bytes.
  auto random_stream = [&] {
    std::string s;
    const char* pieces[] = {"\x1b[1;31m", "\x1b[0m", "\x1b[44m", "\x1b[5;79H",  "\x1b[24;75H",
                            "\x1b[K",     "\x1b[2J", "\x1b[3A",  "\x1b[s",      "\x1b[u",
                            "\r\n",       "\b",      "\x0b",     "\x1b[1;2;3m", "\x1b[99999C"};
    while (s.size() < 20000) {
      int k = int(rng() % 4);
      if (k == 0) {
        s += pieces[rng() % std::size(pieces)];
      } else if (k == 1) {
        s += char(rng());  // anything at all, controls and half sequences included
      } else {
        s.append(1 + rng() % 90, char('a' + rng() % 26));
      }
    }
    return s;
  };
  struct Case {
    const char* what;
    std::string stream;
  } cases[] = {
      {"a row filled to column 80 wraps", std::string(200, 'w')},
      {"text into the bottom row scrolls", "\x1b[24;70H" + std::string(30, 's') + "end"},
      {"a sequence between pieces of text", "ab\x1b[1;33mcd\x1b[4;7Hef\x1b[0m"},
      {"a sequence cut short by text", "\x1b[12xyz\x1b[;;;;;;;;;;;m tail"},
      {"colour sequences at their limits",
       "\x1b[1;31mA\x1b[1234;5;6mB\x1b[12345mC\x1b[1111;22mD\x1b[;5mE\x1b[1;2;3;4mF\x1b[m"},
      {"a colour sequence cut by the end of the text", "ab\x1b[1;3"},
      {"NUL and controls inside a sequence", std::string("\x1b[1") + '\0' + ";3\r2mafter"},
      {"random text and sequences", random_stream()},
  };
  for (const Case& c : cases) {
    // Each way of processing gets its own machine, so the two screens can be compared cell by
    // cell.
    pc::Machine m1{testing::headless_config()}, m2{testing::headless_config()};
    Terminal one{m1}, all{m2};
    for (Terminal* term : {&one, &all}) {
      term->m.text().set_text_mode(term->state.screen_rows);
      clear_screen(*term);
    }
    for (char ch : c.stream) process_character(one, uint8_t(ch));
    all.received.text = c.stream;
    all.received.pos = 0;
    receive_poll(all);
    // One poll has to use up the whole text, even when it ends in the middle of a sequence.
    EXPECT_EQ(all.received.pos, c.stream.size()) << c.what;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) {
        // An assertion that stops the test here avoids up to 2000 failure messages when one
        // shifted row makes everything after it differ.
        ASSERT_EQ(m2.text().char_at(r, col), m1.text().char_at(r, col)) << c.what << " " << r;
        ASSERT_EQ(m2.text().attr_at(r, col), m1.text().attr_at(r, col)) << c.what << " " << r;
      }
    // All 43 store lines are compared, so a stray write below the 25 rows shown would be noticed
    // too.
    for (int r = 1; r <= ScreenLineStore::kLines; ++r)
      EXPECT_EQ(line_text(all.screen_line_store.line(r)), line_text(one.screen_line_store.line(r)))
          << c.what;
    EXPECT_EQ(line_text(all.scroll_back_store.line(120)),
              line_text(one.scroll_back_store.line(120)))
        << c.what;
    EXPECT_EQ(all.state.cursor_row, one.state.cursor_row) << c.what;
    EXPECT_EQ(all.state.cursor_col, one.state.cursor_col) << c.what;
    EXPECT_EQ(m2.text().row(), m1.text().row()) << c.what;
    EXPECT_EQ(m2.text().col(), m1.text().col()) << c.what;
    EXPECT_EQ(m2.text().attribute(), m1.text().attribute()) << c.what;
    // A stream may end inside a sequence, as "ab", ESC, "[1;3" does. The parser must then be left
    // at the same point, or the next text received would be read differently.
    EXPECT_EQ(all.state.escape_state.count, one.state.escape_state.count) << c.what;
    EXPECT_EQ(all.state.escape_state.parameter_text, one.state.escape_state.parameter_text)
        << c.what;
    EXPECT_EQ(all.state.escape_state.field_count, one.state.escape_state.field_count) << c.what;
    EXPECT_EQ(all.state.escape_state.first_number, one.state.escape_state.first_number) << c.what;
    EXPECT_EQ(all.state.escape_state.second_number, one.state.escape_state.second_number) << c.what;
    EXPECT_EQ(all.state.text_colour, one.state.text_colour) << c.what;
    EXPECT_EQ(all.state.back_colour, one.state.back_colour) << c.what;
    EXPECT_EQ(all.state.bold_on, one.state.bold_on) << c.what;
  }
}

}  // namespace
}  // namespace korvel
