// Reading the port specification: fields, options and the faults that refuse it.
#include "korvel/serial/com_spec.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The odd entries pin down how numbers and options are read: "300x" stops at the x and gives 300,
// &H960 is hexadecimal for 2400, and RB40000 wraps in 16 bits to 40000 - 65536 = -25536. Of two
// options, XON then RS, only the last is kept.
TEST(KorvelComSpec, FieldsOfGoodSpecifications) {
  struct Case {
    const char* text;
    int16_t port;
    int32_t speed;
    char parity;
    int16_t data, stop, buffer;
    const char* options;
  } cases[] = {
      {"COM2:2400,N,8,1,RB16384", 2, 2400, 'N', 8, 1, 16384, ""},
      {"COM3:9600,e,7,2", 3, 9600, 'E', 7, 2, 0, ""},
      {"  COM1:1200,N,8,1, CS ,RB512", 1, 1200, 'N', 8, 1, 512, "CS "},  // trailing blank kept
      {"COM4: 300x,O,8,1,XON,RS", 4, 300, 'O', 8, 1, 0, "RS"},
      {"COM2:&H960,N,8,1", 2, 2400, 'N', 8, 1, 0, ""},
      {"COM2:2400,N,8,1,RB40000", 2, 2400, 'N', 8, 1, -25536, ""},
  };
  for (const Case& c : cases) {
    // A fresh ComSpec for each case, because a parse leaves the buffer size and options of an
    // earlier one in place when the text names none.
    ComSpec s;
    ASSERT_EQ(parse_com_spec(c.text, s), 0) << c.text;
    EXPECT_EQ(s.port_number, c.port) << c.text;
    EXPECT_EQ(s.speed, c.speed) << c.text;
    EXPECT_EQ(s.parity, c.parity) << c.text;
    EXPECT_EQ(s.data_bits, c.data) << c.text;
    EXPECT_EQ(s.stop_bits, c.stop) << c.text;
    EXPECT_EQ(s.buffer_size, c.buffer) << c.text;
    EXPECT_EQ(s.options, c.options) << c.text;
  }
}

TEST(KorvelComSpec, IncompleteSpecificationsAreError5) {
  // Each text lacks a field or leaves one empty, and RB without a number counts as a fault too.
  for (const char* text : {"", ":2400,N,8,1", "COM2:", "COM2:2400", "COM2:2400,N", "COM2:2400,N,8",
                           "COM2:2400,,8,1", "COM2:2400,N,8,1,RB"}) {
    ComSpec s;
    EXPECT_EQ(parse_com_spec(text, s), 5) << text;
  }
}

TEST(KorvelComSpec, BufferSizeAndOptionsCarryOver) {
  ComSpec s;
  ASSERT_EQ(parse_com_spec("COM2:2400,N,8,1,RB4096,CS", s), 0);
  ASSERT_EQ(parse_com_spec("COM2:1200,N,8,1", s), 0);
  EXPECT_EQ(s.buffer_size, 4096);
  EXPECT_EQ(s.options, "CS");
}

}  // namespace
}  // namespace korvel
