// The music-string language: lengths and tempo, articulation, pitch, the tunes the terminal
// plays, and strings that must be refused.
#include "music.h"

#include <gtest/gtest.h>

#include "formats/tests/cases.h"

namespace {

// Music strings are parsed into notes, each with a frequency, a sounding time and a silent time,
// and these are compared with values worked out by hand. This helper takes the settings by value,
// so a call without them starts from the defaults and leaves nothing behind for the next. Tests
// about carried-over settings or refusal call the parser directly with a state of their own.
std::vector<pc::MusicNote> parse(const char* s, pc::MusicState st = {}) {
  auto notes = pc::parse_music(s, st);
  EXPECT_TRUE(notes) << s;
  return notes ? *notes : std::vector<pc::MusicNote>{};
}

TEST(Music, LengthsTempoAndArticulation) {
  struct Case {
    const char* text;
    double sound, silence;
  } cases[] = {
      {"T120 L4 C", 0.4375, 0.0625},  // a quarter at 120 lasts 0.5 s; MN sounds 7/8 of it
      {"ML T120 L4 C", 0.5, 0},      {"MS C", 0.375, 0.125},
      {"T60 L1 ML C", 4.0, 0},       {"L8 ML C.", 0.375, 0},
      {"ML C..", 1.125, 0},                           // each dot multiplies by 3/2 again
      {"ML L4 C16", 0.125, 0},       {"P4", 0.5, 0},  // rests are not shortened
      {"MS L2 N0", 1.0, 0},          {"t255 l64 mlc", 240.0 / (255 * 64), 0},
  };
  // A note lasts 240 / (tempo * length) seconds: T60 L1 gives 4, and T120 L8 gives 0.25, which a
  // dot makes 0.375. "MS C" shows the defaults T120 and L4, with 3/4 of the 0.5 s sounding. In "L4
  // C16" the note's own length wins, giving 0.125.
  for (const Case& c : cases) {
    auto n = parse(c.text);
    ASSERT_EQ(n.size(), 1u) << c.text;
    EXPECT_NEAR(n[0].sound_s, c.sound, 1e-9) << c.text;
    EXPECT_NEAR(n[0].silence_s, c.silence, 1e-9) << c.text;
  }
  EXPECT_EQ(parse("P4")[0].freq, 0);
}

TEST(Music, OctavesAndNoteNumbers) {
  EXPECT_NEAR(parse("O3 A")[0].freq, 440.0, 1e-9);
  // A note's number is 12 * octave + semitone + 1, so A in octave 3 is 36 + 9 + 1 = 46.
  EXPECT_NEAR(parse("N46")[0].freq, 440.0, 1e-9);
  EXPECT_NEAR(parse("O3 C")[0].freq, 261.6256, 1e-3);  // middle C is N37
  EXPECT_NEAR(parse("O0 C")[0].freq, pc::note_frequency(1), 1e-9);
  EXPECT_NEAR(parse("O6 B")[0].freq, pc::note_frequency(84), 1e-9);
  EXPECT_NEAR(parse("A")[0].freq, 880.0, 1e-9);  // octave 4 at the start
  // From octave 3, four "<" would pass 0 and stop there, giving note 1. Eight ">" then stop at 6,
  // giving 6 * 12 + 1 = 73.
  auto n = parse("O2 A# B- A+ > C < < < < C > > > > > > > > C");
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[0].freq, n[1].freq);
  EXPECT_EQ(n[0].freq, n[2].freq);
  EXPECT_NEAR(n[3].freq, pc::note_frequency(37), 1e-9);  // O3 C
  EXPECT_NEAR(n[4].freq, pc::note_frequency(1), 1e-9);   // octaves stop at 0
  EXPECT_NEAR(n[5].freq, pc::note_frequency(73), 1e-9);  // and at 6
}

TEST(Music, SettingsCarryOverAndARefusedStringChangesNothing) {
  pc::MusicState st;
  ASSERT_TRUE(pc::parse_music("MB T240 L8 O2", st));
  EXPECT_TRUE(st.background);
  EXPECT_EQ(st.tempo, 240);
  // The settings before the Z are valid by themselves, so this shows that nothing is stored until
  // the whole string has parsed.
  EXPECT_FALSE(pc::parse_music("T100 L2 O5 MF Z", st));
  EXPECT_EQ(st.tempo, 240);
  EXPECT_EQ(st.length, 8);
  EXPECT_EQ(st.octave, 2);
  EXPECT_TRUE(st.background);
  auto n = pc::parse_music("C", st);
  ASSERT_TRUE(n);
  EXPECT_NEAR((*n)[0].sound_s + (*n)[0].silence_s, 0.125, 1e-9);
}

TEST(Music, TheBuiltInTunesParse) {
  auto one = parse("MB T180 O2 P2 P8 L8 GGG L2 E- P24 P8 L8 FFF L2 D");
  EXPECT_EQ(one.size(), 12u);
  auto two = parse("MB  T120 O3 MN L8EE L4E L8EE L4E L8EGCD L2E");
  ASSERT_EQ(two.size(), 11u);
  double total = 0;
  for (const auto& n : two) total += n.sound_s + n.silence_s;
  // At T120 an L8 lasts 0.25 s, an L4 0.5 s and an L2 1 s: eight, two and one of them make 2 + 1 +
  // 1 = 4.
  EXPECT_NEAR(total, 4.0, 1e-9);
  EXPECT_NEAR(two[7].freq, pc::note_frequency(12 * 3 + 7 + 1), 1e-9);  // the G
}

// The player takes exactly what the shared grammar's table says it takes.
TEST(Music, ThePlayerFollowsTheSharedTable) {
  for (const auto& c : formats::cases::kMusic) {
    pc::MusicState st;
    EXPECT_EQ(pc::parse_music(c.text, st).has_value(), c.playable) << '"' << c.text << '"';
  }
}

TEST(Music, StringsThatCannotBePlayedAreRefused) {
  // Many of these lie one step outside a range, such as L0 and L65. Accidentals can leave it too:
  // "O0 C-" would be note 0, the number of a rest, and "O6 B+" would be 85, past the last note,
  // 84.
  for (const char* s : {"X",
                        "L0",
                        "L65",
                        "O7",
                        "O",
                        "T31",
                        "T256",
                        "T",
                        "N85",
                        "P0",
                        "P65",
                        "Q",
                        "M",
                        "MQ",
                        "C65",
                        "C0",
                        "L99999999999999999999",
                        "T120 C D E ;",
                        "O0 C-",
                        "O6 B+",
                        "C...........",
                        "=",
                        "CDE!"}) {
    pc::MusicState st;
    EXPECT_FALSE(pc::parse_music(s, st)) << s;
  }
}

}  // namespace
