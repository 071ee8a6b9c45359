// Bytes lost on reception are reported on the status line once, for a few seconds, while
// the main loop goes on; the bytes that did arrive are shown.
#include "korvel/core/receive_overflow.h"

#include <gtest/gtest.h>

#include "korvel/core/main_loop.h"
#include "korvel/serial/tests/fake_uart.h"
#include "terminal_fixture.h"

namespace korvel {
namespace {

struct KorvelReceiveOverflow : testing::TerminalFixture {
  // This far end ignores RTS, so a full buffer overflows.
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  void SetUp() override {
    TerminalFixture::SetUp();
    t.serial.open("COM2:2400,N,8,1,RB128");
  }
};

TEST_F(KorvelReceiveOverflow, LossIsReportedOnceAndTheStatusLineReturns) {
  main_loop_turn(t);
  std::string normal = screen_row(25);
  com2.arrive(std::string(128, 'a') + "LOST");
  double start = m.clock().now();
  main_loop_turn(t);
  EXPECT_LT(m.clock().now() - start, 0.5);  // the report does not hold the loop
  EXPECT_EQ(screen_row(1), padded(std::string(80, 'a')));
  EXPECT_NE(screen_row(25).find(kReceiveOverflowText), std::string::npos) << screen_row(25);
  com2.arrive("ok");
  main_loop_turn(t);
  EXPECT_NE(screen_row(25).find(kReceiveOverflowText), std::string::npos);
  m.clock().advance_virtual(3.5);
  main_loop_turn(t);
  EXPECT_EQ(screen_row(25), normal);
  main_loop_turn(t);
  EXPECT_EQ(screen_row(25), normal);  // reported once
}

}  // namespace
}  // namespace korvel
