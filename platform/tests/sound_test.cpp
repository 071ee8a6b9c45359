// The speaker on a virtual clock: blocking tones, background music timed from its queue,
// tones during music, refused arguments, and what sound.log records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/machine.h"

namespace {

struct SoundTest : ::testing::Test {
  std::string dir = [] {
    char d[] = "/tmp/sound_test_XXXXXX";
    return std::string(mkdtemp(d));
  }();
  std::unique_ptr<pc::Machine> m = [this] {
    pc::Config c;
    c.sound = false;
    c.virtual_clock = true;
    c.capture_dir = dir;
    return std::make_unique<pc::Machine>(c);
  }();
  pc::Sound& s = m->sound();

  std::string log() const {
    std::ifstream in(dir + "/sound.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  double now() const { return m->clock().now(); }
};

TEST_F(SoundTest, ToneBlocksForItsTicksAndIsLoggedWhenItStarts) {
  m->clock().delay_ms(250);
  s.tone(440, pc::kTickHz);  // one second
  EXPECT_NEAR(now(), 1.25, 0.002);
  s.beep();
  EXPECT_NEAR(now(), 1.5, 0.002);
  s.tone(1000, 0);  // nothing to sound
  EXPECT_EQ(log(), "0.250 tone 440 1000\n1.250 tone 800 250\n");
}

TEST_F(SoundTest, BackgroundMusicReturnsAtOnceAndPlaysOnTheClock) {
  s.play("MB T120 L4 CDE");
  EXPECT_EQ(now(), 0.0);
  EXPECT_EQ(s.notes_waiting(), 3);
  m->clock().delay_ms(1600);
  EXPECT_EQ(s.notes_waiting(), 0);
  EXPECT_EQ(log(),
            "0.000 note 523 438\n"
            "0.500 note 587 438\n"
            "1.000 note 659 438\n");
}

TEST_F(SoundTest, ForegroundMusicWaitsForEverythingQueued) {
  s.play("MB T120 O3 L4 C P4");
  s.play("MF T240 L4 A");  // queued behind the first string, then waited for
  EXPECT_NEAR(now(), 1.25, 0.002);
  EXPECT_EQ(log(),
            "0.000 note 262 438\n"
            "0.500 note 0 500\n"
            "1.000 note 440 219\n");
}

TEST_F(SoundTest, ATonePlaysAtOnceOverBackgroundMusic) {
  s.play("MB T120 L4 ML CC");
  m->clock().delay_ms(100);
  s.tone(1000, 1);
  EXPECT_NEAR(now(), 0.155, 0.002);
  m->clock().delay_ms(1000);
  EXPECT_EQ(log(),
            "0.000 note 523 500\n"
            "0.100 tone 1000 55\n"
            "0.500 note 523 500\n");
}

TEST_F(SoundTest, ToneOnAndOffLogsTheLengthItSounded) {
  s.tone_on(440);
  m->clock().delay_ms(18 * 54);
  s.tone_off();
  s.tone_off();  // already off
  EXPECT_EQ(log(), "0.000 tone 440 972\n");
}

TEST_F(SoundTest, BellReturnsAtOnceEndsByItselfAndMerges) {
  s.bell();
  EXPECT_EQ(now(), 0.0);
  m->clock().delay_ms(100);
  s.bell();  // still sounding: merged
  m->clock().delay_ms(200);
  s.bell();
  EXPECT_EQ(log(), "0.000 tone 800 250\n0.300 tone 800 250\n");
}

TEST_F(SoundTest, WaitingKeyEndsAToneOrAMusicWaitThatMayBeEndedByOne) {
  m->keyboard().push(pc::KeyPress{'a', 30});
  s.tone_until_key(440, 99);  // a key waits: nothing sounds
  s.play("MF T120 L4 CD", true);
  EXPECT_EQ(now(), 0.0);
  EXPECT_EQ(s.notes_waiting(), 2);  // the notes play on in the background
  s.tone(1000, 1);                  // a plain tone is not ended by keys
  EXPECT_NEAR(now(), 0.055, 0.002);
  EXPECT_TRUE(m->keyboard().read_key().has_value());
  EXPECT_EQ(log(),
            "0.000 note 523 438\n"
            "0.000 tone 1000 55\n");
}

// A key that comes while the tone sounds ends it; the log has the length it sounded.
TEST(SoundKeys, KeyPressedDuringAToneEndsIt) {
  char d[] = "/tmp/sound_test_XXXXXX";
  std::string dir = mkdtemp(d);
  std::ofstream(dir + "/script") << "wait 0.5\nkey a\n";
  pc::Config c = pc::Config::quiet();
  c.capture_dir = dir;
  c.script = dir + "/script";
  pc::Machine m{c};
  m.sound().tone_until_key(37, 99);  // 5.4 seconds
  EXPECT_NEAR(m.clock().now(), 0.5, 0.01);
  EXPECT_TRUE(m.keyboard().has_buffered());
  std::ifstream in(dir + "/sound.log");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "0.000 tone 37 500");
}

// A machine without a sound card (here: a card that does not exist) gets one line saying so,
// not the sound library's own reports, and goes on with every sound timed and logged.
TEST(SoundWithoutDevice, SaysSoOnceInOneLineAndGoesOn) {
  char d[] = "/tmp/sound_test_XXXXXX";
  std::string dir = mkdtemp(d);
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "hw:97", 1);
  pc::Config c = pc::Config::quiet();
  c.sound = true;
  c.capture_dir = dir;
  ::testing::internal::CaptureStderr();
  {
    pc::Machine m{c};
    m.sound().beep();
    m.sound().bell();
    m.sound().tone(440, 1);
    EXPECT_NEAR(m.clock().now(), 0.305, 0.002);
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("AUDIODEV");
  EXPECT_EQ(err, "No audio device found: sounds are timed and logged, not heard.\n");
  std::ifstream in(dir + "/sound.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_EQ(log.str(), "0.000 tone 800 250\n0.250 tone 800 250\n0.250 tone 440 55\n");
}

TEST_F(SoundTest, RefusedArgumentsRaiseErrorFiveAndSoundNothing) {
  auto code = [](auto fn) {
    try {
      fn();
    } catch (const pc::RuntimeError& e) {
      return e.code();
    }
    return 0;
  };
  EXPECT_EQ(code([&] { s.play("MB CDE X"); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { s.play("MB L999999999999 C"); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { s.tone(36, 1); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { s.tone(440, -1); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { s.tone(440, 1e9); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { s.tone_on(0); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(s.notes_waiting(), 0);
  m->clock().delay_ms(100);
  EXPECT_EQ(log(), "");
}

}  // namespace
