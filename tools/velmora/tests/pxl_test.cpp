#include "pxl.h"

#include <gtest/gtest.h>

namespace velmora::pxl {
namespace {

struct BodyCase {
  const char* body;
  Verdict verdict;
};

TEST(PxlCheck, BodiesTheTerminalRunsOrRefuses) {
  const BodyCase cases[] = {
      {"C14 320,175 100", Verdict::ok},
      {"c14 320,175 100", Verdict::ok},
      {"A15 320,175 100 0,90", Verdict::ok},
      {"E14 320,175 100 2", Verdict::ok},
      {"E2 320,230 200 .3", Verdict::ok},
      {"D0 5 10", Verdict::ok},
      {"F2 320,175 14", Verdict::ok},
      {"T15 1,2 3,4 5,6", Verdict::ok},
      {"V1", Verdict::ok},
      {"V2 100,50 300,150", Verdict::ok},
      {"S440,18", Verdict::ok},
      {"MX1", Verdict::ok},
      {"M L4 CDE", Verdict::ok},
      {"W", Verdict::ok},
      {"X", Verdict::ok},
      {"", Verdict::empty},
      {"C14 320,175 100 1234567890123", Verdict::too_long},
      {"C14 320*", Verdict::bad_character},
      {"C14\x1b 1,2", Verdict::bad_character},
      {"C14,320,175,100,", Verdict::bad_number},  // five fields, the last one empty
      {"C 14,320,175,100", Verdict::bad_number},
      {"C14 32a,175 100", Verdict::bad_number},
      {"V2", Verdict::out_of_range},  // the window form needs five fields
      {"A15 320,175 100 0,361", Verdict::out_of_range},
      {"A15 320,175 100 90,10", Verdict::out_of_range},
      {"C16 100,100 50", Verdict::out_of_range},
      {"C14 99999,1 1", Verdict::out_of_range},
      {"S30,5", Verdict::out_of_range},
      {"S440,100", Verdict::out_of_range},
      {"D15 0 1", Verdict::out_of_range},
      {"L4 1,2 3", Verdict::unknown},
      {"Z1 2", Verdict::unknown},
      {"C", Verdict::unknown},
      {"MQ", Verdict::bad_music},
      {"BR9000", Verdict::sound_data},
      {"BPTALKIN.VOC", Verdict::sound_data},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_body(c.body), c.verdict) << '"' << c.body << '"';
  }
}

TEST(PxlCheck, MusicStrings) {
  // The terminal's own tunes must pass; anything its player rejects must not.
  EXPECT_TRUE(check_music("T180 O2 P2 P8 L8 GGG L2 E- P24 P8 L8 FFF L2 D"));
  EXPECT_TRUE(check_music("T120 O3 MN L8EE L4E L8EE L4E L8EGCD L2E"));
  EXPECT_TRUE(check_music("O3 C# D+ <A >B N0 N84 MS ML MB"));
  for (const char* bad : {"O7", "L0", "L65", "T31", "T256", "N85", "C8", "MX", "M", "P", "Q"}) {
    EXPECT_FALSE(check_music(bad)) << bad;
  }
}

TEST(PxlFraming, FrameAndSplit) {
  EXPECT_EQ(frame("C14 320,175 100"),
            "\x1f"
            "C14 320,175 100\r\n");
  auto pieces = split_line(
      "Hi \x1f"
      "C14 320,175 100*there\x1fX");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_FALSE(pieces[0].command);
  EXPECT_EQ(pieces[0].text, "Hi ");
  EXPECT_TRUE(pieces[1].command);
  EXPECT_EQ(pieces[1].text, "C14 320,175 100");
  EXPECT_EQ(pieces[2].text, "there");
  EXPECT_TRUE(pieces[3].command);
  EXPECT_EQ(pieces[3].text, "X");
}

}  // namespace
}  // namespace velmora::pxl
