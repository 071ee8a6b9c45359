// The setup file: reading lines into fields, defaults for missing values, the rewrite of
// old port options, and writing the 22 lines back.
#include "korvel/core/settings.h"

#include <gtest/gtest.h>

#include "korvel/core/service_numbers.h"

namespace korvel {
namespace {

Settings read(std::string_view file) {
  Settings s;
  parse_settings(file, s);
  apply_settings_defaults(s);
  return s;
}

TEST(KorvelSettings, FourLinesLeaveMacrosAndPursuitEmpty) {
  Settings s = read("COM1:1200,N,8,1,RB16384\r\n555-0112\r\nCAP.TXT\r\nSNAP.TXT\r\n");
  EXPECT_EQ(s.com_spec, "COM1:1200,N,8,1,RB16384");
  EXPECT_EQ(s.dial_number, "555-0112");
  EXPECT_EQ(s.capture_name, "CAP.TXT");
  EXPECT_EQ(s.snapshot_name, "SNAP.TXT");
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(s.macros[size_t(i)], "");
  EXPECT_EQ(s.pursuit_password, "");
  EXPECT_EQ(s.pursuit_target, kLocalNumber2400);
  EXPECT_EQ(s.modem_init, "");  // only the carriage return is sent
}

TEST(KorvelSettings, DamagedFilesFallBackToDefaults) {
  const std::string binary("\0\xff\0", 3);
  struct Case {
    std::string name, file, com_spec;
  } cases[] = {
      {"empty", "", "COM2:2400,N,8,1,RB16384"},
      {"blank lines", "\r\n\r\n\r\n\r\n", "COM2:2400,N,8,1,RB16384"},
      {"eof marker first",
       "\x1a"
       "COM3:9600,N,8,1\r\n",
       "COM2:2400,N,8,1,RB16384"},
      {"binary first line", binary + "\r\n", binary},  // kept; the port open refuses it
  };
  for (const Case& c : cases) {
    Settings s = read(c.file);
    EXPECT_EQ(s.com_spec, c.com_spec) << c.name;
    EXPECT_EQ(s.dial_number, kLongDistanceNumber) << c.name;
    EXPECT_EQ(s.capture_name, "CAPTURE.TXT") << c.name;
    EXPECT_EQ(s.snapshot_name, "SNAPSHOT.TXT") << c.name;
  }
}

TEST(KorvelSettings, OverlongLinesAreCutAndLineEndsOfOtherSystemsAccepted) {
  std::string file = std::string(5000, 'x') + "\n555-1\r2\r\n";
  Settings s = read(file);
  EXPECT_EQ(s.com_spec.size(), kMaxSettingsLine);
  EXPECT_EQ(s.dial_number, "555-1");
  EXPECT_EQ(s.capture_name, "2");
}

TEST(KorvelSettings, OldPortOptionsAreRewritten) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"COM1:1200,N,8,1,DS", "COM1:1200,N,8,1,RB16384"},
      {"COM1:1200,N,8,1,RS", "COM1:1200,N,8,1,RB16384"},
      {"COM1:1200,N,8,1,CS,DS", "COM1:1200,N,8,1,CS,RB16384"},
      {"COM1:1200,N,8,1,RB512", "COM1:1200,N,8,1,RB512"},
      {"COM1:1200,N,8,1,DSX", "COM1:1200,N,8,1,DSX"},
  };
  for (const Case& c : cases) {
    std::string spec = c.in;
    fix_old_port_options(spec);
    EXPECT_EQ(spec, c.out);
  }
}

TEST(KorvelSettings, WrittenFileReadsBackTheSame) {
  Settings s = first_time_settings("COM3:9600,N,8,1,RB16384", "555-0196");
  s.macros[3] = "hello|";
  s.macros[12] = "~~~";
  s.pursuit_password = "secret";
  std::string file = format_settings(s);
  EXPECT_EQ(file.substr(0, 43), "COM3:9600,N,8,1,RB16384\r\n555-0196\r\nCAPTURE.");
  int lines = 0;
  for (size_t p = file.find("\r\n"); p != std::string::npos; p = file.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, kSettingsLines);
  Settings back;
  parse_settings(file, back);
  for (int n = 1; n <= kSettingsLines; ++n)
    EXPECT_EQ(settings_field(back, n), settings_field(s, n)) << "line " << n;
}

TEST(KorvelSettings, FirstTimeValues) {
  Settings s = first_time_settings("COM2:2400,N,8,1,RB16384", "555-0124");
  EXPECT_EQ(s.macros[1], "Macro for F1");
  EXPECT_EQ(s.macros[12], "Macro for F12");
  EXPECT_EQ(s.pursuit_indial, "");
  EXPECT_EQ(s.pursuit_target, "555-0124");
  EXPECT_EQ(s.modem_init, "ATV1E1Q0&C1&D2");
  EXPECT_EQ(s.voice_tool, "");
}

}  // namespace
}  // namespace korvel
