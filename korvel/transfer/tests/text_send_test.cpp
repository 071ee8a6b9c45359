// Text send: the option menu, each pacing's line ends, the screen-only option, the end of
// the file and the ALT-T stop.
#include "korvel/transfer/text_send.h"

#include "korvel/core/key_codes.h"
#include "transfer_fixture.h"

namespace korvel {
namespace {

// Drives a text send as a user would: the answers are queued first, because the ALT-T dialogue
// reads them while `run_key` runs, and the file is then sent by repeated calls of the
// `text_send_step` hook. The limit of 100 steps keeps a send that never ends from hanging the
// test.
struct KorvelTextSend : testing::TransferFixture {
  // Starts a send of `name` with `option`, then runs steps until the send ends.
  void send_all(const std::string& option) {
    type("SEND.TXT\r" + option + "\r");
    run_key(scan::kAltT);
    for (int i = 0; i < 100 && t.state.text_send_on; ++i) t.hooks.text_send_step(t);
  }
};

TEST_F(KorvelTextSend, OptionAnswers) {
  struct Case {
    const char* answer;
    // Empty means the answer is refused. Only a single known character counts, so `10` and ` 1`
    // are not read as numbers.
    std::optional<int16_t> pacing;
  } cases[] = {{"0", 0},
               {"5", 5},
               {"9", 9},
               {"-", -1},
               {"*", -2},
               {"+", kHighSpeed},
               {"", std::nullopt},
               {"10", std::nullopt},
               {"x", std::nullopt},
               {" 1", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(send_option(c.answer), c.pacing) << c.answer;
}

// The file's CR LF becomes a lone CR except with `-`, which keeps both. The blank line still sends
// its own line end. An empty answer has no pacing in `send_option`, yet here it starts a send with
// the same line ends as `0`.
TEST_F(KorvelTextSend, LineEndsOfEachPacing) {
  struct Case {
    const char* option;
    std::string sent;
  } cases[] = {
      {"", "one\r\rthree\r"},
      {"0", "one\r\rthree\r"},
      {"-", "one\r\n\r\nthree\r\n"},
      {"1", "one\r\rthree\r"},
  };
  for (const Case& c : cases) {
    put_file("SEND.TXT", "one\r\n\r\nthree\r\n");
    // The port's log accumulates, so it is emptied before each case.
    com2.tx.clear();
    send_all(c.option);
    EXPECT_EQ(com2.tx, c.sent) << c.option;
    EXPECT_EQ(t.state.text_send_on, 0) << c.option;
  }
}

TEST_F(KorvelTextSend, PacingTakesATickPerFiveCharactersAndSixTicksPerLine) {
  put_file("SEND.TXT", "abcdefghij\r\n");
  type("SEND.TXT\r0\r");
  run_key(scan::kAltT);
  uint32_t before = m.clock().ticks();
  t.hooks.text_send_step(t);
  // One step sends the whole line: ten characters take 10 / 5 = 2 ticks and the line end 6, so 8
  // at least.
  EXPECT_GE(m.clock().ticks() - before, 8u);
  EXPECT_EQ(com2.tx, "abcdefghij\r");
}

TEST_F(KorvelTextSend, ALongLineIsCutTo1024Characters) {
  put_file("SEND.TXT", std::string(1500, 'q') + "\r\n");
  com2.tx.clear();
  send_all("0");
  // The 476 characters past the limit are dropped, not sent as a second line.
  EXPECT_EQ(com2.tx, std::string(1024, 'q') + "\r");
}

TEST_F(KorvelTextSend, ScreenOnlySendsNothingAndGivesEachLineAndACarriageReturnToTheStream) {
  std::string framed;
  // Stands in for the graphics collector: a count of 1 marks a command in progress and the
  // carriage return ends it. The text line after it then reaches the screen and not `framed`.
  t.hooks.pxl_framing = [&](Terminal& t, uint8_t c) {
    framed.push_back(char(c));
    t.state.pxl_collector.count = c == '\r' ? 0 : 1;
  };
  put_file("SEND.TXT",
           "\x1f"
           "C14 320,175 100\r\nhello\r\n");
  com2.tx.clear();
  send_all("*");
  EXPECT_EQ(com2.tx, "");
  EXPECT_EQ(framed,
            "\x1f"
            "C14 320,175 100\r");
  EXPECT_NE(screen_text().find("hello"), std::string::npos);
}

TEST_F(KorvelTextSend, TheEditLineStaysOffAtTheEndAndComesBackOnAStop) {
  t.state.edit_line_on = 1;
  put_file("SEND.TXT", "a\r\nb\r\n");
  send_all("0");
  // A send that runs to the end of the file leaves the edit line off; only the stop below restores
  // it.
  EXPECT_EQ(t.state.edit_line_on, 0);

  t.state.edit_line_on = 1;
  type("SEND.TXT\r0\r");
  run_key(scan::kAltT);
  EXPECT_EQ(t.state.text_send_on, 1);
  EXPECT_EQ(t.state.edit_line_on, 0);
  // No step has run since the first ALT-T, so the send is still on and the same key now stops it
  // and closes the file.
  run_key(scan::kAltT);
  EXPECT_EQ(t.state.text_send_on, 0);
  EXPECT_EQ(t.state.edit_line_on, 1);
  EXPECT_FALSE(tm->send_file.is_open());
}

TEST_F(KorvelTextSend, AMissingFileAndABadOptionAreAskedAgain) {
  put_file("SEND.TXT", "z\r\n");
  // The answers are used in order: the missing file is refused, then SEND.TXT taken, then `12`
  // refused and `-` taken as pacing -1.
  type("NOPE.TXT\rSEND.TXT\r12\r-\r");
  run_key(scan::kAltT);
  EXPECT_EQ(t.state.text_send_on, 1);
  EXPECT_EQ(t.state.send_pacing, -1);
  EXPECT_EQ(tm->send_name, "SEND.TXT");
}

TEST_F(KorvelTextSend, AnEmptyNameStartsNothing) {
  type("\r");
  run_key(scan::kAltT);
  EXPECT_EQ(t.state.text_send_on, 0);
}

TEST_F(KorvelTextSend, PlusHandsTheFileToTheHighSpeedUpload) {
  std::string handed;
  // Replaces the real upload so that just the handover is seen. By then the text send must be off,
  // and the file is passed by folder and name, not as an open handle.
  tm->high_speed_upload = [&](Terminal& t, const pc::Files& folder, const std::string& name) {
    EXPECT_EQ(t.state.text_send_on, 0);
    EXPECT_EQ(folder.directory(), dir);
    handed = name;
  };
  put_file("SEND.TXT", "z\r\n");
  type("SEND.TXT\r+\r");
  run_key(scan::kAltT);
  EXPECT_EQ(handed, "SEND.TXT");
  EXPECT_FALSE(tm->send_file.is_open());
  EXPECT_EQ(com2.tx, "");
}

}  // namespace
}  // namespace korvel
