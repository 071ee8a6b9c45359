// The setup file: reading lines into fields, defaults for missing values, the rewrite of
// old port options, and writing the 22 lines back, on disk too.
#include "korvel/core/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "korvel/core/service_numbers.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/start_up.h"
#include "platform/errors.h"
#include "settings_disk.h"

namespace korvel {
namespace {

// Takes setup text through its whole round: parsing into Settings, filling in defaults, and
// formatting it back to lines. This helper parses first and applies defaults second, since the
// defaults depend on which fields the file left empty. Tests that check only parsing call
// parse_settings or SettingsReader directly, without defaults. The KorvelSettingsFile tests work
// on a real KORVEL.SET in a temporary folder, through read_settings, write_settings and start_up.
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
  // Of the fields missing from a four-line file, the pursuit target gets a default number, while
  // the macros, password and modem setup stay empty.
  EXPECT_EQ(s.pursuit_target, kLocalNumber2400);
  EXPECT_EQ(s.modem_init, "");  // only the carriage return is sent
}

TEST(KorvelSettings, DamagedFilesFallBackToDefaults) {
  // The length is given because the text starts with a zero byte; without it the string would end
  // there and be empty.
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
  // The rest of the cut line must not spill into the next field. A line feed, a lone carriage
  // return and the CR LF pair each end one line, so "555-1\r2" gives two fields.
  std::string file = std::string(5000, 'x') + "\n555-1\r2\r\n";
  Settings s = read(file);
  EXPECT_EQ(s.com_spec.size(), kMaxSettingsLine);
  EXPECT_EQ(s.dial_number, "555-1");
  EXPECT_EQ(s.capture_name, "2");
}

TEST(KorvelSettings, LinesSplitBetweenPiecesReadAsOne) {
  const std::string file =
      "COM1:1200,N,8,1\r\n" + std::string(1000, 'm') + "\r\nCAP.TXT\r\nS\x1aX\r\n";
  Settings whole;
  parse_settings(file, whole);
  // Pieces of 1 split each CR from its LF, which must not count as two line ends; pieces of 256
  // break the line of 1000 letters several times.
  for (size_t piece : {1, 2, 7, 256}) {
    SettingsReader r;
    // Stops feeding once the reader is done, which the ASCII 26 inside the fourth line can bring
    // about before the text runs out.
    for (size_t at = 0; at < file.size() && !r.done(); at += piece) r.feed(file.substr(at, piece));
    Settings s;
    r.apply(s);
    for (int n = 1; n <= kSettingsLines; ++n)
      EXPECT_EQ(settings_field(s, n), settings_field(whole, n))
          << "piece " << piece << " line " << n;
  }
  EXPECT_EQ(whole.capture_name, "CAP.TXT");
  EXPECT_EQ(whole.snapshot_name, "S");  // ASCII 26 ends the file
  EXPECT_EQ(whole.macros[1], "");
}

using KorvelSettingsFile = testing::DiskTerminal;

TEST_F(KorvelSettingsFile, LinesAfterAHugeLineAreKept) {
  Settings s = first_time_settings("COM3:9600,N,8,1,RB16384", "555-0196");
  // 3 << 20 is 3,145,728 characters.
  s.macros[1] = std::string(3 << 20, 'x');  // megabytes on one line, as a damaged file has
  s.macros[2] = "after|";
  s.pursuit_password = "secret";
  put("KORVEL.SET", format_settings(s));
  read_settings(t);
  EXPECT_EQ(t.settings.macros[1], std::string(kMaxSettingsLine, 'x'));
  // The excess of the huge line is skipped up to its line end, so the fields after it keep their
  // places.
  EXPECT_EQ(t.settings.macros[2], "after|");
  EXPECT_EQ(t.settings.pursuit_password, "secret");
  EXPECT_EQ(t.settings.modem_init, "ATV1E1Q0&C1&D2");
}

TEST_F(KorvelSettingsFile, FailedSaveLeavesTheOldFile) {
  t.settings = first_time_settings("COM3:9600,N,8,1,RB16384", "555-0196");
  t.settings.pursuit_password = "secret";
  write_settings(t);
  const std::string before = get("KORVEL.SET");
  // Changes only the settings in memory, so the file on disk still holds the bytes kept in before.
  t.settings.macros[1] = "changed";
  {
    // The first line alone has 23 characters, so a 16-byte limit stops the save early. The inner
    // braces end the limit's life before the later save, which has to succeed.
    testing::FileSizeLimit full(16);
    try {
      write_settings(t);
      ADD_FAILURE() << "a save on a full disk went through";
    } catch (const pc::RuntimeError& e) {
      EXPECT_EQ(e.code(), pc::kDiskFull);
    }
  }
  EXPECT_EQ(get("KORVEL.SET"), before);
  EXPECT_EQ(entries(), std::set<std::string>{"KORVEL.SET"});  // nothing left behind
  struct stat st {};
  ASSERT_EQ(::stat((dir / "KORVEL.SET").c_str(), &st), 0);
  // The mask drops the file-type bits. The file holds the pursuit password, so only its owner may
  // read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A failed save must not block the next one, and the change is still in memory to be written.
  write_settings(t);
  Settings back;
  parse_settings(get("KORVEL.SET"), back);
  EXPECT_EQ(back.macros[1], "changed");
}

// A save killed before its rename leaves its hidden temporary beside KORVEL.SET; start-up
// removes those of processes that are gone (and of this process, which saves nothing
// then), and leaves a save that another running terminal is making.
TEST_F(KorvelSettingsFile, StartUpRemovesTemporariesOfKilledSaves) {
  // Gets the number of a process that has ended. The child leaves by _exit, so it runs none of the
  // test program's exit handlers, and the parent must wait for it: until then the ended child
  // still holds its process number.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string settings =
      format_settings(first_time_settings("COM2:2400,N,8,1,RB16384", "555-0124"));
  put("KORVEL.SET", settings);
  const std::string killed = ".KORVEL.SET." + std::to_string(gone) + ".0";
  const std::string own = ".KORVEL.SET." + std::to_string(::getpid()) + ".2";
  // The parent process is alive during the test and plays the other running terminal, so its
  // temporary has to stay.
  const std::string running = ".KORVEL.SET." + std::to_string(::getppid()) + ".0";
  // The .notes file shares the prefix but has no process number after it, so it must be left
  // alone.
  for (const std::string& name : {killed, own, running, std::string(".KORVEL.SET.notes")})
    put(name, "half a save");
  start_up(t);
  // KORVEL.DLS was not put there by the test; start_up creates it.
  EXPECT_EQ(entries(),
            (std::set<std::string>{"KORVEL.SET", "KORVEL.DLS", running, ".KORVEL.SET.notes"}));
  EXPECT_EQ(get("KORVEL.SET"), settings);
  // start_up leaves this file open; it is closed here before TearDown deletes the folder.
  t.download_resume_file.close();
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
  // Only a whole DS or RS option is replaced: CS stays, DSX is not taken for DS, and an existing
  // RB512 keeps its size.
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
  // 43 characters are 23 for the port, 8 for the number, two line ends of 2, and the first 8 of
  // the capture name.
  EXPECT_EQ(file.substr(0, 43), "COM3:9600,N,8,1,RB16384\r\n555-0196\r\nCAPTURE.");
  int lines = 0;
  // Steps past both characters of each line end, so empty fields, whose line ends follow one
  // another directly, are counted too. The total is right only if the last line also has its line
  // end.
  for (size_t p = file.find("\r\n"); p != std::string::npos; p = file.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, kSettingsLines);
  Settings back;
  parse_settings(file, back);
  for (int n = 1; n <= kSettingsLines; ++n)
    EXPECT_EQ(settings_field(back, n), settings_field(s, n)) << "line " << n;
}

TEST(KorvelSettings, FirstTimeValues) {
  // The number given here also becomes the pursuit target. The modem setup gets a real command
  // string, unlike a short file read with defaults, where it stays empty.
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
