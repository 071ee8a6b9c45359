/*
 * Tests the rules for commands carried inside talk lines. The tests climb from one bare body and
 * its verdict, through framing and splitting, to a whole line filtered for the other members. The
 * last one sends a line through two sessions that share a world, and measures what arrives.
 */
#include "tools/velmora/src/pxl.h"

#include <gtest/gtest.h>

#include "formats/tests/cases.h"
#include "tools/velmora/src/session.h"

namespace velmora::pxl {
namespace {

// The relay passes exactly the bodies of the shared table that the terminal
// carries out without an error report; voice commands never.
TEST(PxlCheck, PassesWhatTheTerminalRunsWithoutAnErrorReport) {
  using formats::PxlAction;
  for (const auto& c : formats::cases::kBodies) {
    Verdict expected = Verdict::ok;
    // Emptiness is settled first, so body[0] is read only when there is a first byte. The B test
    // comes before the table's own action and clean flag, so such a body counts as sound_data
    // whatever they say.
    if (c.body.empty()) {
      expected = Verdict::empty;
    } else if (c.body[0] == 'B') {
      expected = Verdict::sound_data;
    } else if (c.action == PxlAction::none) {
      expected = Verdict::ignored;
    } else if (!c.clean) {
      expected = c.action == PxlAction::music ? Verdict::bad_music : Verdict::out_of_range;
    }
    EXPECT_EQ(check_body(c.body), expected) << '"' << c.body << '"';
  }
}

TEST(PxlCheck, BodiesThatCannotTravelOnTheLine) {
  // The first body has 29 characters, one more than a command may have.
  const struct {
    const char* body;
    Verdict verdict;
  } cases[] = {
      {"C14 320,175 100 1234567890123", Verdict::too_long},
      {"C14 320*", Verdict::bad_character},
      {"C14\x1b 1,2", Verdict::bad_character},
      {"C14\x1a 1,2", Verdict::bad_character},
      {"C14 320,175 100\r", Verdict::bad_character},
      {"D1 30 1", Verdict::ignored},  // beyond row 25: ignored on a 25-row screen
  };
  for (const auto& c : cases) EXPECT_EQ(check_body(c.body), c.verdict) << '"' << c.body << '"';
}

TEST(PxlCheck, MusicStrings) {
  // The terminal's own tunes must pass; anything its player rejects must not.
  EXPECT_TRUE(check_music("T180 O2 P2 P8 L8 GGG L2 E- P24 P8 L8 FFF L2 D"));
  EXPECT_TRUE(check_music("T120 O3 MN L8EE L4E L8EE L4E L8EGCD L2E"));
  EXPECT_TRUE(check_music("O3 C# D+ <A >B N0 N84 MS ML MB"));
  EXPECT_TRUE(check_music("C8"));
  EXPECT_TRUE(check_music("O5 B+"));
  for (const char* bad : {"O7", "L0", "L65", "T31", "T256", "N85", "C65", "MX", "M", "P", "Q",
                          "O6B#", "O0C-", "B#", "C-", "C...........", "MF CDE"}) {
    EXPECT_FALSE(check_music(bad)) << bad;
  }
}

TEST(PxlFraming, FrameAndSplit) {
  // The literal is split after \x1f because a hex escape takes in every hex digit that follows,
  // here C14.
  EXPECT_EQ(frame("C14 320,175 100"),
            "\x1f"
            "C14 320,175 100\r\n");
  // The star ends the first command and belongs to no piece; the last command has no star and runs
  // to the end of the line.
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

// One member's line holds the others' terminals for at most three seconds of
// tones and waits; commands beyond that are dropped, drawing still passes.
TEST(TalkLineFilter, LimitsHoldsAndDropsWhatWouldGiveAnErrorReport) {
  // At 5.4 seconds for a length of 99, a length of 18 lasts about 0.98 seconds: three such tones
  // fit, a fourth does not. A last command typed without its star is passed on with one.
  const struct {
    const char* line;
    const char* said;
    bool dropped;
  } cases[] = {
      {"hello", "hello", false},
      {"\x1fW*\x1fW*\x1fW", "\x1fW*\x1fW*\x1fW*", false},
      {"\x1fW*\x1fW*\x1fW*\x1fW*", "\x1fW*\x1fW*\x1fW*", true},
      {"\x1fS37,99", "", true},  // 5.4 seconds on its own
      {"\x1fS440,18*\x1fS440,18*\x1fS440,18*\x1fS440,18*", "\x1fS440,18*\x1fS440,18*\x1fS440,18*",
       true},
      {"\x1fS37,54*\x1fW*\x1f"
       "C14 320,175 100*x",
       "\x1fS37,54*\x1f"
       "C14 320,175 100*x",
       true},
      {"\x1fV2 -1,0 10,10*hi", "hi", true},
      {"\x1fV2 0,0 639,349*hi", "\x1fV2 0,0 639,349*hi", false},
      {"\x1fMO6B#*\x1fMC8", "\x1fMC8*", true},
      {"\x1f*a", "a", false},  // an empty command is no fault, and nothing to pass on
  };
  for (const auto& c : cases) {
    TalkLine t = filter_talk_line(c.line);
    EXPECT_EQ(t.said, c.said) << c.line;
    EXPECT_EQ(!t.dropped.empty(), c.dropped) << c.line;
  }
  EXPECT_EQ(filter_talk_line("\x1fW*\x1fW*\x1fW*\x1fW").dropped,
            verdict_text(Verdict::too_much_hold));
}

TEST(TalkLineFilter, AFloodOfTonesFromOneMemberHoldsTheOthersThreeSecondsAtMost) {
  World world{3, false};
  Gallery gallery;
  Logger log{nullptr};
  MemberStore members{"", HashCost::test, log};
  std::uint64_t id = 0;
  auto in_talk_line = [&](const std::string& name) {
    auto s = std::make_unique<Session>(SessionEnv{world, gallery, log, members, nullptr}, ++id);
    s->start();
    s->receive("NEW\r" + name + "\rtide-42x\rtide-42x\r" + std::string(10, '\x1b') + "T1");
    s->take_output();
    return s;
  };
  auto ann = in_talk_line("Ann");
  auto bob = in_talk_line("Bob");
  bob->take_output();
  std::string flood;
  // Each tone lasts about 1.1 seconds, so two fit in the limit and a third would reach 3.3.
  for (int i = 0; i < 8; ++i) flood += "\x1fS37,20*";
  // The comma operator runs receive first, then searches the output it left for Ann.
  EXPECT_NE((ann->receive(flood + "\r"), ann->take_output()).find("left out"), std::string::npos);
  const std::string heard = bob->take_output();
  double held = 0;
  // Each command reaches Bob ended by a CR, so the body lies between 0x1f and that CR.
  for (std::size_t at = heard.find('\x1f'); at != std::string::npos;
       at = heard.find('\x1f', at + 1))
    held += hold_seconds(heard.substr(at + 1, heard.find('\r', at) - at - 1));
  // Without this lower bound the test would also pass if Bob heard no tones.
  EXPECT_GT(held, 2.0);
  EXPECT_LE(held, kMaxHoldPerLine);
}

}  // namespace
}  // namespace velmora::pxl
