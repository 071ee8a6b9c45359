// First-time setup: which answers are taken, the port setting and number they give, and
// when a setup file on disk counts as missing.
#include "korvel/core/first_time_setup.h"

#include <gtest/gtest.h>

#include "korvel/core/service_numbers.h"
#include "korvel/core/settings.h"
#include "korvel/core/settings_file.h"
#include "platform/errors.h"
#include "settings_disk.h"

namespace korvel {
namespace {

// Checks setup from the single answer up to the file on disk. The first two tests need no
// terminal: they pass strings to the answer checks and to the functions that build the port
// setting and the number. The disk tests type the answers ahead and call read_settings, which
// takes them only if it finds no usable setup file, and then writes one.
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
  // The speed picks the number and the area code its form: 2400 gives 555-0124 within 617, and
  // 1-617-555-0124 from 212.
  for (const Case& c : cases) EXPECT_EQ(setup_dial_number(c.speed, c.area), c.number);
}

struct KorvelSetupOnDisk : testing::DiskTerminal {
  void SetUp() override {
    DiskTerminal::SetUp();
    open_download_resume_file(t);
  }
  static constexpr const char* kAnswers = "3\r9600\r212\r";
  // Read settings with the answers typed ahead; true when the questions took them.
  bool asked() {
    type(kAnswers);
    read_settings(t);
    // Keys still in the buffer mean that no question was asked; they are flushed so that a later
    // call does not start with old answers.
    bool took = !m.keyboard().has_buffered();
    m.keyboard().flush();
    return took;
  }
};

TEST_F(KorvelSetupOnDisk, AnEmptyFileCountsAsMissing) {
  put("KORVEL.SET", "");
  EXPECT_TRUE(asked());
  EXPECT_EQ(t.settings.com_spec, "COM3:9600,N,8,1,RB16384");
  EXPECT_EQ(t.settings.dial_number, "1-617-555-0196");
  // The setting is 23 characters long, so 25 take in its line end as well.
  EXPECT_EQ(get("KORVEL.SET").substr(0, 25), "COM3:9600,N,8,1,RB16384\r\n");
  EXPECT_FALSE(asked());  // the file it wrote is found next time
}

TEST_F(KorvelSetupOnDisk, SetupOnAFullDiskAsksAgainNextTime) {
  {
    // The limit holds for this block only, so the second setup below can write its file.
    testing::FileSizeLimit full(0);
    type(kAnswers);
    try {
      read_settings(t);
      ADD_FAILURE() << "setup on a full disk went through";
    } catch (const pc::RuntimeError& e) {
      EXPECT_EQ(e.code(), pc::kDiskFull);  // the main error handler reports it
    }
  }
  EXPECT_EQ(entries(), std::set<std::string>{"KORVEL.DLS"});
  // Back to the defaults, so that the port setting checked below must come from the second round
  // of answers and not from the failed one.
  t.settings = Settings{};
  EXPECT_TRUE(asked());
  EXPECT_EQ(t.settings.com_spec, "COM3:9600,N,8,1,RB16384");
}

}  // namespace
}  // namespace korvel
