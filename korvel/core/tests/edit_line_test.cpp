// The local edit line: what each key does to the line and what goes out.
#include "korvel/core/edit_line.h"

#include <gtest/gtest.h>

#include "korvel/core/key_codes.h"
#include "korvel/core/key_dispatch.h"
#include "korvel/serial/tests/fake_uart.h"
#include "terminal_fixture.h"

namespace korvel {
namespace {

// Drives the edit line at two levels. The table calls edit_line_step on a bare TerminalState and
// checks both the buffer it leaves and the step it returns. The fixture tests send keys through
// dispatch_key instead, then look at the bytes reaching the fake COM2 and at row 25. The tests
// that type must call alt_e() first, because typed keys are collected only while the mode is on.
TEST(KorvelEditLineStep, Table) {
  struct Case {
    const char* what;
    std::string before;
    uint8_t key;
    std::string after;
    std::string first, line, then;
    bool send_line, finish, show, off;
  } cases[] = {
      {"letter", "ab", 'c', "abc", "", "", "", false, false, true, false},
      {"backspace", "ab", 8, "a", "", "", "", false, false, true, false},
      {"backspace on empty", "", 8, "", "", "", "", false, false, false, false},
      {"one letter and enter", "Q", 13, "", "Q", "", "", false, true, false, false},
      {"two letters and enter", "ab", 13, "", "", "ab", "", true, true, false, false},
      {"enter on empty", "", 13, "", "", "", "", true, true, false, false},
      {"ctrl-u discards", "abc", 21, "", "", "", "", false, true, false, false},
      {"ctrl-a empty", "", 1, "", "", "", "\x01", false, true, false, false},
      {"ctrl-a with text", "hi", 1, "", "", "hi", "\x01", true, true, false, false},
      {"escape", "hi", 27, "", "\x1b", "", "", false, false, false, true},
  };
  for (const Case& c : cases) {
    TerminalState s;
    s.edit_line_on = 1;
    s.edit_buffer = c.before;
    // The length is stored apart from the text, so both must be set together; the step has to keep
    // them equal too.
    s.edit_length = int16_t(c.before.size());
    EditLineStep r = edit_line_step(s, c.key);
    EXPECT_EQ(s.edit_buffer, c.after) << c.what;
    EXPECT_EQ(s.edit_length, int16_t(c.after.size())) << c.what;
    EXPECT_EQ(r.send_first, c.first) << c.what;
    EXPECT_EQ(r.send_line, c.send_line) << c.what;
    // The line text counts only when send_line is set: a lone "Q" and enter goes out through
    // send_first, so its line is not compared.
    if (c.send_line) {
      EXPECT_EQ(r.line, c.line) << c.what;
    }
    EXPECT_EQ(r.send_after, c.then) << c.what;
    EXPECT_EQ(r.finish, c.finish) << c.what;
    EXPECT_EQ(r.show, c.show) << c.what;
    EXPECT_EQ(r.turned_off, c.off) << c.what;
    EXPECT_EQ(s.edit_line_on, c.off ? 0 : 1) << c.what;
  }
}

struct KorvelEditLine : testing::TerminalFixture {
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  void SetUp() override {
    TerminalFixture::SetUp();
    t.serial.open("COM2:2400,N,8,1,RB16384");
    install_core_commands(t);
  }
  void type(std::string_view s) {
    for (char c : s) dispatch_key(t, std::string(1, c));
  }
  // The zero byte is built by count, since a "\0" literal would convert to an empty string.
  void alt_e() { dispatch_key(t, std::string(1, '\0') + char(scan::kAltE)); }
};

TEST_F(KorvelEditLine, CollectsOnTheStatusRowAndSendsLines) {
  alt_e();
  ASSERT_EQ(t.state.edit_line_on, 1);
  type("Q\r");
  EXPECT_EQ(com2.tx, "Q");
  type("hello");
  EXPECT_EQ(com2.tx, "Q");
  EXPECT_EQ(screen_row(25), padded("hello"));
  EXPECT_EQ(m.text().attr_at(25, 1), 0x2F);  // white on green
  // Columns count from 1, so five letters leave the cursor in column 6.
  EXPECT_EQ(m.text().col(), 6);
  type("\b\b\r");
  // Two backspaces cut "hello" to "hel"; the leading Q went out earlier, without a carriage
  // return.
  EXPECT_EQ(com2.tx, "Qhel\r");
  EXPECT_EQ(screen_row(25), padded(""));
  alt_e();
  EXPECT_EQ(t.state.edit_line_on, 0);
}

TEST_F(KorvelEditLine, LongLinesShowTheirEndAndSendAtMost1024) {
  alt_e();
  std::string line(1100, 'x');
  line[1099] = 'E';
  type(line);
  // The last 79 characters are shown, 78 x and the E, and column 80 stays blank for the cursor.
  EXPECT_EQ(screen_row(25), std::string(78, 'x') + "E ");
  type("\r");
  // The E at index 1099 is missing, so the start of the line is what goes out; the carriage return
  // comes on top of the 1024.
  EXPECT_EQ(com2.tx, std::string(1024, 'x') + "\r");
}

TEST_F(KorvelEditLine, RefusedDuringATextSend) {
  t.state.text_send_on = 1;
  alt_e();
  EXPECT_EQ(t.state.edit_line_on, 0);
}

}  // namespace
}  // namespace korvel
