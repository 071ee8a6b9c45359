// The main error handler and the port recovery: which errors end the run, which go on, and
// the order in which ports are tried.
#include "korvel/core/error_handler.h"

#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace korvel {
namespace {

using KorvelErrorHandler = testing::TerminalFixture;

// Calls main_error_handler directly with an error number and a device name, then checks the
// returned Recovery and the text on the screen. The tries for a port carry over from call to call
// on the same terminal, which also holds the port setting that each restart changes.
TEST_F(KorvelErrorHandler, PortRecoveryTriesTheNextPortTwelveTimes) {
  t.settings.com_spec = "COM4:2400,N,8,1,RB16384";
  std::string digits;
  for (int i = 1; i <= 12; ++i) {
    ASSERT_EQ(main_error_handler(t, 24, "COM4"), Recovery::kRestart) << i;
    // Index 3 is the digit in the COM4 setting; starting at 4 the first try wraps to 1, so twelve
    // tries make three rounds of the four ports.
    digits.push_back(t.settings.com_spec[3]);
  }
  EXPECT_EQ(digits, "123412341234");
  EXPECT_NE(screen_row(11).find("Trying port 4"), std::string::npos);
  EXPECT_EQ(main_error_handler(t, 24, "COM4"), Recovery::kEnd);
  EXPECT_NE(screen_row(12).find("Unable to find a useable comm port"), std::string::npos);
}

TEST_F(KorvelErrorHandler, ReportsAndEnds) {
  EXPECT_EQ(main_error_handler(t, 57, "COM2"), Recovery::kEnd);
  EXPECT_EQ(screen_row(2), padded("Error number 57"));
  EXPECT_EQ(screen_row(3), padded("Error device COM2"));
  EXPECT_EQ(screen_row(6), padded("Modem not responding"));
  // The mask drops the blink bit, leaving 7 as background and 4 as foreground.
  EXPECT_EQ(m.text().attr_at(2, 1) & 0x7F, 0x74);  // red on light grey
  EXPECT_EQ(main_error_handler(t, 53, ""), Recovery::kEnd);
  EXPECT_EQ(screen_row(2), padded("Error number 53"));
}

TEST_F(KorvelErrorHandler, BufferOverflowGoesOn) {
  feed("kept");
  EXPECT_EQ(main_error_handler(t, 69, "COM2"), Recovery::kResume);
  EXPECT_EQ(screen_row(1), padded("kept"));
}

TEST(KorvelNextPortDigit, Table) {
  EXPECT_EQ(next_port_digit('1'), '2');
  EXPECT_EQ(next_port_digit('2'), '3');
  EXPECT_EQ(next_port_digit('3'), '4');
  EXPECT_EQ(next_port_digit('4'), '1');
  // A character that is no port digit starts over at 1.
  EXPECT_EQ(next_port_digit('x'), '1');
}

}  // namespace
}  // namespace korvel
