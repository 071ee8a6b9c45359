// First-time setup: which answers are taken, and the specification and number they give.
#include "korvel/core/first_time_setup.h"

#include <gtest/gtest.h>

#include "korvel/core/service_numbers.h"

namespace korvel {
namespace {

TEST(KorvelFirstTimeSetup, AnswerChecks) {
  struct Case {
    const char* answer;
    bool port, speed, area;
  } cases[] = {
      {"1", true, false, false},      {"4", true, false, false},     {"5", false, false, false},
      {"0", false, false, false},     {"", false, false, false},     {"22", false, false, false},
      {"1200", false, true, false},   {"2400", false, true, false},  {"9600", false, true, false},
      {"2400 ", false, false, false}, {"4800", false, false, false}, {"12E2", false, false, false},
      {"617", false, false, true},    {"100", false, false, true},   {"999", false, false, true},
      {"61", false, false, false},    {"099", false, false, false},  {"6170", false, false, false},
      {" 61", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_port_answer(c.answer), c.port) << c.answer;
    EXPECT_EQ(valid_speed_answer(c.answer), c.speed) << c.answer;
    EXPECT_EQ(valid_area_code(c.answer), c.area) << c.answer;
  }
}

TEST(KorvelFirstTimeSetup, SpecificationAndDialNumber) {
  EXPECT_EQ(setup_com_spec("3", "9600"), "COM3:9600,N,8,1,RB16384");
  struct Case {
    const char* speed;
    const char* area;
    const char* number;
  } cases[] = {
      {"1200", "617", "555-0112"},       {"2400", "617", "555-0124"},
      {"9600", "617", "555-0196"},       {"2400", "212", "1-617-555-0124"},
      {"9600", "508", "1-617-555-0196"},
  };
  for (const Case& c : cases) EXPECT_EQ(setup_dial_number(c.speed, c.area), c.number);
}

}  // namespace
}  // namespace korvel
