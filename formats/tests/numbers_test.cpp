// Reading numbers from text as the PC does, and rounding them to 16 bits.
#include "formats/numbers.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

// "--1" gives 0 because only one sign is taken, "12E" keeps 12 because an exponent without digits
// is dropped, and the last two rows reach the cap for infinity.
TEST(NumericValue, ReadsTheLeadingNumberOnly) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},     {"abc", 0},          {"  42", 42},          {"\t7x", 7},   {"-12", -12},
      {"+3", 3},   {"2.5", 2.5},        {".5", 0.5},           {"1E3", 1000}, {"1d2", 100},
      {"12E", 12}, {"&H1F", 31},        {"&o17", 15},          {"1;2", 1},    {"--1", 0},
      {"32a", 32}, {"1e999999", 1e308}, {"-1e999999", -1e308},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(numeric_value(c.text), c.value) << c.text;
}

// 2.5 and -2.5 tell this rounding from halves going away from zero, and 3.5 tells it from
// truncation.
TEST(ToInt16, RoundsHalvesToEvenAndLimitsTheRange) {
  EXPECT_EQ(to_int16(2.5), 2);
  EXPECT_EQ(to_int16(3.5), 4);
  EXPECT_EQ(to_int16(-2.5), -2);
  EXPECT_EQ(to_int16(1e9), 32767);
  EXPECT_EQ(to_int16(-1e9), -32768);
}

}  // namespace
}  // namespace formats
