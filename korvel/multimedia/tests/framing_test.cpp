// Framing of PXL commands in a stream and the picture list that records them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "korvel/multimedia/offer_character.h"
#include "korvel/multimedia/record_command.h"

namespace korvel {
namespace {

// Feeds a stream through the line-end step and the framing in the order of the character
// processor, and returns what would be shown and the bodies completed.
struct Fed {
  std::string shown;
  std::vector<std::string> bodies;
};

Fed feed(TerminalState& ts, const std::string& stream) {
  Fed out;
  for (char c : stream) {
    // A completed command leaves swallow_line_end set, and line ends are then dropped here before
    // the framing sees them. The flag survives a whole run, so in "*\r\n\n\r\rx\r\n" five
    // characters vanish; x clears it and the last two show as text.
    if (ts.swallow_line_end) {
      if (c == '\r' || c == '\n') continue;
      ts.swallow_line_end = 0;
    }
    Offer o = offer_character(ts, c);
    // The body is copied as soon as it completes, because the next command collects into the same
    // place.
    if (o == Offer::completed) out.bodies.push_back(ts.pxl_collector.body);
    // A character taken into a body, or dropped with an abandoned one, appears in neither list.
    if (o == Offer::not_taken) out.shown += c;
  }
  return out;
}

struct FramingCase {
  // Becomes the suffix of the test name, so it must be unique and hold letters and digits without
  // blanks.
  const char* name;
  std::string stream;
  int16_t mode;
  std::string shown;
  std::vector<std::string> bodies;
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const FramingCase& c, std::ostream* os) {
  *os << c.name;
}

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, ShowsTextAndCompletesBodies) {
  const FramingCase& c = GetParam();
  TerminalState ts;
  ts.multimedia_mode = c.mode;
  Fed f = feed(ts, c.stream);
  EXPECT_EQ(f.shown, c.shown);
  EXPECT_EQ(f.bodies, c.bodies);
}

// The longest body that still completes and the shortest that is abandoned. After 29 characters
// the next one is dropped with the body even if it is a terminator, and it then starts no
// swallowing of line ends.
const std::string k28(28, 'a');
const std::string k29(29, 'a');

// Some literals are split after \x1f because a hex escape takes in every hex digit that follows:
// "\x1fC1" would be read as one oversized character. W, L, M and * are not hex digits, so those
// need no split.
INSTANTIATE_TEST_SUITE_P(
    Cases, Framing,
    ::testing::Values(
        FramingCase{"CrLfDropped",
                    "hi\x1f"
                    "C14 320,175 100\r\nthere",
                    3,
                    "hithere",
                    {"C14 320,175 100"}},
        FramingCase{"ManyLineEndsDropped", "\x1fW*\r\n\n\r\rx\r\n", 3, "x\r\n", {"W"}},
        FramingCase{"LowerCaseKept",
                    "\x1f"
                    "c14 320,175 100*",
                    3,
                    "",
                    {"c14 320,175 100"}},
        FramingCase{"EscapeTerminates", "\x1fL4 1,2 3,4\x1b[2J", 3, "[2J", {"L4 1,2 3,4"}},
        FramingCase{"EmptyBody", "\x1f*x", 3, "x", {""}},
        FramingCase{"Body28Executes", "\x1f" + k28 + "*z", 3, "z", {k28}},
        FramingCase{"Body29Abandoned", "\x1f" + k29 + "*z", 3, "z", {}},
        FramingCase{"Body29CrAbandonedNoSwallow", "\x1f" + k29 + "\r\nz", 3, "\nz", {}},
        FramingCase{"IntroducerInsideBody",
                    "\x1f"
                    "C1\x1f"
                    "2*",
                    3,
                    "",
                    {"C1\x1f"
                     "2"}},
        FramingCase{"ModeOffShowsEverything",
                    "\x1f"
                    "C1 2,3 4\r\n",
                    0,
                    "\x1f"
                    "C1 2,3 4\r\n",
                    {}},
        FramingCase{"SoundOnlyStillFrames", "\x1fMX1\r\n", 1, "", {"MX1"}},
        FramingCase{"TwoCommandsOneLine", "\x1fW*\x1fX*ok", 2, "ok", {"W", "X"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Framing, UnterminatedCommandWaitsForEver) {
  TerminalState ts;
  Fed f = feed(ts,
               "\x1f"
               "C14 32");
  EXPECT_TRUE(collecting(ts));
  // The collector lives in the terminal state, so a body cut between two deliveries is joined:
  // "C14 32" and "0,175 100" give one command.
  f = feed(ts, "0,175 100\r");
  EXPECT_EQ(f.bodies, std::vector<std::string>{"C14 320,175 100"});
}

TEST(Framing, HugeStreamOfSeparatorsNeverGrowsBody) {
  TerminalState ts;
  std::string stream = "\x1f";
  stream += std::string(100000, ',');
  Fed f = feed(ts, stream);
  EXPECT_LE(ts.pxl_collector.body.size(), 28u);
  EXPECT_TRUE(f.bodies.empty());
  // Abandoned every 30th character: the rest of the commas show as text.
  EXPECT_EQ(f.shown.size(), 100000u - 29u - 1u);
}

TEST(PictureList, RecordsTrimsAndKeepsLastSlotWhenFull) {
  PictureList list;
  record_command(list, "C14 320,175 100");
  record_command(list, "");
  // Entries hold 30 characters, so five of these are cut off.
  record_command(list, std::string(35, 'x'));
  EXPECT_EQ(list.picture_count, 3);
  EXPECT_EQ(picture_entry(list, 1), "C14 320,175 100");
  EXPECT_EQ(picture_entry(list, 2), "");
  EXPECT_EQ(picture_entry(list, 3), std::string(30, 'x'));
  // Positions past the count, and position 0, read as empty text. That looks the same as the
  // recorded empty body at 2, so the count tells them apart.
  EXPECT_EQ(picture_entry(list, 4), "");
  EXPECT_EQ(picture_entry(list, 0), "");

  for (int i = 4; i <= 2000; ++i) record_command(list, "P1 " + std::to_string(i) + ",1");
  EXPECT_EQ(list.picture_count, 2000);
  // With all 2000 slots in use, the new body replaces "P1 2000,1" and its trailing blank is
  // trimmed. Entry 1999 shows that nothing moved down.
  record_command(list, "W ");
  EXPECT_EQ(list.picture_count, 2000);
  EXPECT_EQ(picture_entry(list, 2000), "W");
  EXPECT_EQ(picture_entry(list, 1999), "P1 1999,1");

  // Setting the count to zero is enough to empty the list: the next body goes to slot 1 over the
  // old one.
  list.picture_count = 0;
  EXPECT_EQ(list.picture_count, 0);
  record_command(list, "X");
  EXPECT_EQ(picture_entry(list, 1), "X");
}

}  // namespace
}  // namespace korvel
