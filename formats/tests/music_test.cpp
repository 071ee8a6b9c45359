// The music grammar against the shared table, note numbers and lengths, and where a
// string leaves the player.
#include "formats/music.h"

#include <gtest/gtest.h>

#include "cases.h"

namespace formats {
namespace {

TEST(MusicGrammar, TableOfCases) {
  for (const cases::MusicCase& c : cases::kMusic) {
    MusicState st;
    EXPECT_EQ(parse_music(c.text, st).has_value(), c.playable) << '"' << c.text << '"';
  }
}

TEST(MusicGrammar, NoteNumbersOctavesAndLengths) {
  MusicState st;
  auto n = parse_music("O3 A N46 O0 C O6 B C#2 B-8. P4 N0 > > > C < < < < < < < C", st);
  ASSERT_TRUE(n);
  const int numbers[] = {46, 46, 1, 84, 74, 83, 0, 0, 73, 1};
  ASSERT_EQ(n->size(), std::size(numbers));
  for (size_t i = 0; i < n->size(); ++i) EXPECT_EQ((*n)[i].number, numbers[i]) << i;
  EXPECT_NEAR((*n)[0].sound_s + (*n)[0].silence_s, 0.5, 1e-9);    // a quarter at tempo 120
  EXPECT_NEAR((*n)[4].sound_s + (*n)[4].silence_s, 1.0, 1e-9);    // a half
  EXPECT_NEAR((*n)[5].sound_s + (*n)[5].silence_s, 0.375, 1e-9);  // a dotted eighth
  EXPECT_EQ((*n)[6].sound_s, 0.5);                                // rests are not shortened
}

TEST(MusicGrammar, WhereAStringLeavesThePlayer) {
  MusicState st;
  ASSERT_TRUE(parse_music("MB T240 L8 O2 MS", st));
  EXPECT_TRUE(st.background);
  EXPECT_EQ(st.tempo, 240);
  EXPECT_EQ(st.length, 8);
  EXPECT_EQ(st.octave, 2);
  EXPECT_EQ(st.sound_eighths, 6);
  EXPECT_FALSE(parse_music("T100 L2 O5 MF Z", st));  // a refused string changes nothing
  EXPECT_EQ(st.tempo, 240);
  EXPECT_TRUE(st.background);

  // The terminal plays only music that stays in the background, from the octave the
  // strings before it left the player in.
  EXPECT_TRUE(plays_in_background("MB L4 CDE"));
  EXPECT_TRUE(plays_in_background(""));
  EXPECT_FALSE(plays_in_background("MB MF CDE"));
  EXPECT_TRUE(plays_in_background("MF C MB"));
  EXPECT_FALSE(plays_in_background("MB X"));
  EXPECT_TRUE(plays_in_background("B+", 5));
  EXPECT_FALSE(plays_in_background("B+", 6));
  EXPECT_FALSE(plays_in_background("C-", 0));
}

}  // namespace
}  // namespace formats
