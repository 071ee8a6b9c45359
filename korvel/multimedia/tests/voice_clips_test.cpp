// Voice clips: the outside programs' command lines for each setting, recording and playing,
// BR reception from the stream (whole, short, late, refused, followed by text), BP with
// names from the service, sending the own clip and the high-speed upload.
#include "korvel/multimedia/voice_clips.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "korvel/serial/tests/fake_uart.h"
#include "media_fixture.h"

namespace korvel {
namespace {

// Gives each test a COM2 backed by a fake UART, whose tx collects the sent bytes, a working
// directory of its own and a SOUND variable that makes the sound card count as present.
struct Voice : testing::MediaFixture {
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  std::filesystem::path dir;

  void SetUp() override {
    MediaFixture::SetUp();
    dir = std::filesystem::path(m.config().capture_dir) / "cwd";
    std::filesystem::create_directories(dir);
    // Clip names carry no path, so the code under test must look in the same directory that file()
    // and put() use.
    m.files().set_directory(dir);
    ::setenv("SOUND", "A220 I5 D1", 1);
    t.serial.open("COM2:9600,N,8,1,RB16384");
    ASSERT_EQ(t.serial.error_code(), 0);
  }
  // The environment belongs to the whole process, so SOUND would otherwise still be set for tests
  // of other fixtures that run later.
  void TearDown() override { ::unsetenv("SOUND"); }
  // A file that does not exist reads as an empty string here, which is why the tests check for
  // absence with exists() instead.
  std::string file(std::string_view name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void put(std::string_view name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // The programs started, one command line each.
  std::vector<std::string> spawned() {
    std::ifstream in(m.config().capture_dir + "/spawn.log");
    std::vector<std::string> lines;
    // Drops the first word of a log line and its blank, leaving the command line; a line without a
    // blank stays whole, because npos + 1 wraps to 0.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(l.find(' ') + 1));
    return lines;
  }
  // Bytes arriving from the line in one receive poll, then the main loop's polls.
  void arrive(const std::string& bytes) {
    // Replaces whatever an earlier poll left untaken, so each call starts with exactly these bytes
    // at position 0.
    t.received.text = bytes;
    t.received.pos = 0;
    receive_poll(t);
  }
  static std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
  }
  static std::string clip(size_t n) {
    std::string c(n, '\0');
    // 7 has no factor in common with 256, so any 256 bytes in a row hold each value once: index 4
    // gives 31 and index 40 gives 283, which is 27 (ESC) as a byte.
    for (size_t i = 0; i < n; ++i) c[i] = char(i * 7 + 3);  // every byte value, ESC and 31 too
    return c;
  }
};

// The setting is compared exactly, so "reg" starts no recorder, and plain playing gives the same
// line whatever the setting is.
TEST(VoiceCommandLine, EachSettingAndUse) {
  struct Case {
    const char* tool;
    VoiceUse use;
    const char* line;
  } cases[] = {
      {"REG", VoiceUse::record, "VREC TALKOUT.VOC /F4000 /Q /T2"},
      {"PRO", VoiceUse::record, "VREC TALKOUT.VOC /S:4000 /Q /T:2"},
      {"", VoiceUse::record, ""},
      {"reg", VoiceUse::record, ""},
      {"REG", VoiceUse::play, "VPLAY TALKOUT.VOC /Q"},
      {"PRO", VoiceUse::play, "VPLAY TALKOUT.VOC /Q"},
      {"", VoiceUse::play, "VPLAY TALKOUT.VOC /Q"},
      {"REG", VoiceUse::play_named, "VPLAY TALKOUT.VOC /Q"},
      {"PRO", VoiceUse::play_named, "VOICE /OUT:TALKOUT.VOC /Q"},
      {"SB16", VoiceUse::play_named, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(voice_command_line(c.tool, c.use, "TALKOUT.VOC"), c.line) << c.tool;
}

// The old recording is there to be deleted: if record_clip left it in place, it would be played as
// if it were the new one.
TEST_F(Voice, RecordRunsTheRecorderThenPlaysTheResult) {
  put("TALKOUT.VOC", "old recording");
  t.settings.voice_tool = "PRO";
  record_clip(t);
  EXPECT_EQ(spawned(),
            (std::vector<std::string>{"VREC TALKOUT.VOC /S:4000 /Q /T:2", "VPLAY TALKOUT.VOC /Q"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "TALKOUT.VOC"));  // no recorder ran here
  EXPECT_TRUE(logged(" tone 500 "));
}

TEST_F(Voice, WithoutSoundCardNothingHappens) {
  ::unsetenv("SOUND");
  // With a valid setting, only the absent SOUND variable can be what keeps the programs from
  // starting.
  t.settings.voice_tool = "REG";
  record_clip(t);
  play_own_clip(t);
  play_received_clip(t);
  play_named(t, "HELLO.VOC");
  arrive(
      "\x1f"
      "BR 9000*" +
      clip(9000));
  EXPECT_TRUE(spawned().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "TALKIN.VOC"));
}

// 8000 and 10000 are the limits themselves and both must pass. The word "after" follows each clip
// directly, so taking even one byte too many would show in the file.
TEST_F(Voice, ClipsOfEightToTenThousandBytesAreReceivedWhole) {
  for (size_t n : {8000, 9000, 10000}) {
    SCOPED_TRACE(n);
    std::string c = clip(n);
    arrive(
        "\x1f"
        "BR " +
        std::to_string(n) + "*" + c + "after");
    EXPECT_EQ(file("TALKIN.VOC"), c);
    EXPECT_EQ(spawned().back(), "VPLAY TALKIN.VOC /Q");
  }
  EXPECT_EQ(spawned().size(), 3u);
  // The file of the last accepted clip has to go first, or the check after the refused 7000 bytes
  // would find it.
  std::filesystem::remove(dir / "TALKIN.VOC");
  arrive(
      "\x1f"
      "BR 7000*" +
      clip(7000));
  EXPECT_FALSE(std::filesystem::exists(dir / "TALKIN.VOC"));
  EXPECT_EQ(spawned().size(), 3u);
}

TEST_F(Voice, TextAfterTheClipIsShown) {
  // 9000 bytes of clip and then 20 KB of text: nothing beyond the clip is lost.
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + " of the talk\r\n";
  arrive(
      "\x1f"
      "BR 9000*" +
      clip(9000) + text);
  EXPECT_EQ(file("TALKIN.VOC"), clip(9000));
  EXPECT_EQ(t.state.screen_mode, kGraphicsScreen);
  // Looks for the very last line, which would be missing or damaged if the clip took too much or
  // the tail of the text were dropped.
  EXPECT_EQ(std::string(line_text(t.screen_line_store.line(t.state.screen_rows - 2))),
            padded("line 499 of the talk"));
}

// The wait adds up to 5 + 41 * 9 = 374 ticks, and 374 / 18.2 is about 20.5 seconds; the 5000 bytes
// that did come are then stored.
TEST_F(Voice, ClipThatNeverCompletesIsKeptAsFarAsItCame) {
  const double before = m.clock().now();
  arrive(
      "\x1f"
      "BR 9000*" +
      clip(5000));
  EXPECT_EQ(file("TALKIN.VOC"), clip(5000));
  // 41 checks with 9 ticks after each: about twenty seconds.
  EXPECT_NEAR(m.clock().now() - before, (5 + 41 * 9) / 18.2, 1.0);
  // No bytes at all: nothing is written or played.
  std::filesystem::remove(dir / "TALKIN.VOC");
  arrive(
      "\x1f"
      "BR 9000*");
  EXPECT_FALSE(std::filesystem::exists(dir / "TALKIN.VOC"));
}

// The first two bodies differ only in the blank after BP and must give the same command line. The
// other seven hold a blank, a redirection sign or a path and must start nothing, which leaves two
// entries in the log.
TEST_F(Voice, NamedFilesFromTheServiceAreOneInertArgument) {
  t.settings.voice_tool = "PRO";
  for (const char* body : {"BPHELLO.VOC", "BP HELLO.VOC", "BPA.VOC>NUL", "BPA|B", "BP<X",
                           "BP..\\AUTOEXEC.BAT", "BP../X.VOC", "BPA B.VOC", "BP /ETC/X"})
    command(body);
  EXPECT_EQ(spawned(),
            (std::vector<std::string>{"VOICE /OUT:HELLO.VOC /Q", "VOICE /OUT:HELLO.VOC /Q"}));
  for (const char* name : {"A.VOC>NUL", "A B", "|X", "<X", "..\\X", "/X", "C:X", ""})
    EXPECT_FALSE(voice_name_ok(name)) << name;
  // The name is acceptable this time, but an empty setting has no program for named files, so the
  // count stays at two.
  t.settings.voice_tool = "";
  command("BPHELLO.VOC");
  EXPECT_EQ(spawned().size(), 2u);
}

TEST_F(Voice, SendClipAnnouncesItAndSendsTheBytes) {
  send_clip(t);  // no TALKOUT.VOC: nothing is sent, an empty one is left
  EXPECT_EQ(com2.tx, "");
  EXPECT_TRUE(std::filesystem::exists(dir / "TALKOUT.VOC"));
  std::string c = clip(8032);
  put("TALKOUT.VOC", c);
  send_clip(t);
  // The blank before 8032 comes from the number formatting. The clip itself contains bytes 31 and
  // "*", so this also shows that they are sent unchanged.
  EXPECT_EQ(com2.tx,
            "\x04*UKORVELUP0100U*\x1f"
            "BR 8032*" +
                c);
}

TEST_F(Voice, HighSpeedUploadUpToTenThousandBytes) {
  put("SMALL.TXT", clip(10000));
  t.state.text_send_on = 1;
  high_speed_upload(t, m.files(), "SMALL.TXT");
  EXPECT_EQ(com2.tx, "\x04*UKORVELUP0101U*" + clip(10000));
  EXPECT_EQ(t.state.text_send_on, 0);
  // Emptied so that the next check sees only what the second upload sends, which must be nothing,
  // not even the marker.
  com2.tx.clear();
  put("BIG.TXT", clip(10001));
  t.state.text_send_on = 1;
  high_speed_upload(t, m.files(), "BIG.TXT");
  EXPECT_EQ(com2.tx, "");
  EXPECT_EQ(t.state.text_send_on, 0);
  bool shown = false;
  // The message is printed wherever the cursor stands, so all 25 rows are searched instead of a
  // fixed one.
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    for (int col = 1; col <= 80; ++col) row += grid(r, col);
    shown |= row.find("File too long for high speed transmission") != std::string::npos;
  }
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace korvel
