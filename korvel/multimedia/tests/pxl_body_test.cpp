// Body syntax, field conversion and the checks of the command table; the interpreter
// against the shared table of bodies.
#include "korvel/multimedia/pxl_body.h"

#include <gtest/gtest.h>

#include <ostream>

#include "formats/tests/cases.h"
#include "korvel/multimedia/music_check.h"
#include "media_fixture.h"

namespace korvel {
namespace {

struct BodyCase {
  const char* body;
  // 0 is off, 1 allows sound, 2 allows graphics and 3 allows both, as the gating rows of the table
  // show.
  int16_t mode;
  PxlAction action;
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << '"' << c.body << '"' << " mode " << c.mode;
}

class Body : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Body, ChoosesActionByLetterFieldsChecksAndMode) {
  const BodyCase& c = GetParam();
  // The last argument is the number of screen rows, which limits the line of a D command.
  EXPECT_EQ(parse_body(c.body, c.mode, 25).action, c.action) << c.body << " mode " << c.mode;
}

using A = PxlAction;
INSTANTIATE_TEST_SUITE_P(
    Table, Body,
    ::testing::Values(
        // field counts
        BodyCase{"C14 320,175 100", 3, A::circle}, BodyCase{"c14 320,175 100", 3, A::circle},
        BodyCase{"C 14,320,175,100", 3, A::none}, BodyCase{"C14,320,175,100,", 3, A::none},
        BodyCase{"C14,,175", 3, A::none}, BodyCase{"C", 3, A::none}, BodyCase{"", 3, A::none},
        BodyCase{"T1 1,1 2,2 3,3", 3, A::triangle}, BodyCase{"T1 1,1 2,2 3,3 4", 3, A::none},
        BodyCase{"L4 1,2 3,4", 3, A::line}, BodyCase{"R4/1/2/3/4", 3, A::rectangle},
        BodyCase{"P15 100,50", 3, A::point}, BodyCase{"F2 320,175 14", 3, A::fill},
        BodyCase{"E14 320,175 100 2", 3, A::ellipse}, BodyCase{"Q1 2", 3, A::none},
        // viewing windows
        BodyCase{"V1", 3, A::view_whole}, BodyCase{"V2", 3, A::none},
        BodyCase{"V1 5,5 9,9", 3, A::view_whole}, BodyCase{"V2 100,50 300,150", 3, A::view_window},
        BodyCase{"V3 100,50 300,150", 3, A::none}, BodyCase{"V1 1", 3, A::none},
        // arc angles
        BodyCase{"A15 320,175 100 0,90", 3, A::arc}, BodyCase{"A15 320,175 100 0,361", 3, A::none},
        BodyCase{"A15 320,175 100 90,45", 3, A::none},
        BodyCase{"A15 320,175 100 -1,45", 3, A::none},
        BodyCase{"A15 320,175 100 360,360", 3, A::arc},
        // direct text
        BodyCase{"D0 5 10", 3, A::direct_text}, BodyCase{"D16 5 10", 3, A::none},
        BodyCase{"D1 25 80", 3, A::direct_text}, BodyCase{"D1 26 1", 3, A::none},
        BodyCase{"D1 1 81", 3, A::none}, BodyCase{"D1 0 1", 3, A::none},
        // tones
        BodyCase{"S440,18", 3, A::tone}, BodyCase{"S440,18", 1, A::tone},
        BodyCase{"S440,18", 2, A::none}, BodyCase{"S36,1", 3, A::none},
        BodyCase{"S37,99", 3, A::tone}, BodyCase{"S10000,1", 3, A::none},
        BodyCase{"S440,100", 3, A::none},
        // sound forms and their gating
        BodyCase{"MX1", 3, A::tune}, BodyCase{"mx2", 1, A::tune}, BodyCase{"MX1", 2, A::none},
        BodyCase{"M L4 CDE", 1, A::music}, BodyCase{"MX3", 3, A::music},
        BodyCase{"BR9000", 3, A::voice_receive}, BodyCase{"BR7999", 3, A::none},
        BodyCase{"BR10001", 3, A::none}, BodyCase{"BPTALKIN.VOC", 1, A::voice_play},
        BodyCase{"BP", 3, A::none}, BodyCase{"BQX", 3, A::none}, BodyCase{"BR9000", 2, A::none},
        // wait and leave in every mode but off; drawing needs graphics
        BodyCase{"W", 1, A::wait}, BodyCase{"Wxyz", 2, A::wait}, BodyCase{"x", 1, A::leave},
        BodyCase{"W", 0, A::none}, BodyCase{"C14 320,175 100", 1, A::none},
        BodyCase{"C14 320,175 100", 0, A::none},
        // more than seven fields
        BodyCase{"T1 1,1 2,2 3,3,", 3, A::none}, BodyCase{",,,,,,,,,,,,,,,,,,,", 3, A::none}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Body, VoiceFileNamesMustBePlainNames) {
  // Each name breaks one rule: a path, a blank, a semicolon, eleven letters before the dot, four
  // after it, and a dot with nothing behind it.
  for (const char* body :
       {"BP..\\AUTOEXEC.BAT", "BPA B", "BPX;DEL", "BPTOOLONGNAME.VOC", "BPA.VOCX", "BPA."})
    EXPECT_EQ(parse_body(body, 3, 25).action, PxlAction::none) << body;
  PxlCommand c = parse_body("bptalkout.voc", 3, 25);
  EXPECT_EQ(c.action, PxlAction::voice_play);
  // The command letters are matched in either case and removed, while the name keeps the case it
  // was sent in.
  EXPECT_EQ(c.text, "talkout.voc");
}

TEST(Body, FieldsAreRoundedAndRealsKept) {
  PxlCommand c = parse_body("E14 320.5,175.5 99.5 0.35", 3, 25);
  ASSERT_EQ(c.action, PxlAction::ellipse);
  EXPECT_EQ(c.whole[0], 14);
  // Halves go to the even neighbour: 320.5 becomes 320, but 175.5 becomes 176 and 99.5 becomes
  // 100. Plain rounding up would give 321 here.
  EXPECT_EQ(c.whole[1], 320);
  EXPECT_EQ(c.whole[2], 176);
  EXPECT_EQ(c.whole[3], 100);
  // The ratio is read from the unrounded value, since as a whole number 0.35 would be 0.
  EXPECT_DOUBLE_EQ(c.real[4], 0.35);

  // Values beyond 16 bits stop at the nearest limit and do not wrap round. The body still parses
  // as a circle, because the colour is not checked here but when the command is drawn.
  c = parse_body("C99999 -99999,1e30 32767", 3, 25);
  ASSERT_EQ(c.action, PxlAction::circle);
  EXPECT_EQ(c.whole[0], 32767);
  EXPECT_EQ(c.whole[1], -32768);
  EXPECT_EQ(c.whole[2], 32767);
}

TEST(Body, SoundTextsAndTunes) {
  // Everything after the M is handed on unchanged, including the leading blank.
  EXPECT_EQ(parse_body("M L4 CDE", 3, 25).text, " L4 CDE");
  EXPECT_EQ(parse_body("MX1", 3, 25).text, kTune1);
  EXPECT_EQ(parse_body("Mx2", 3, 25).text, kTune2);
  // Unlike the numeric commands, BR accepts a blank before its number.
  PxlCommand r = parse_body("BR 9500", 3, 25);
  EXPECT_EQ(r.action, PxlAction::voice_receive);
  EXPECT_EQ(r.whole[0], 9500);
  // With sound off an M body is a numeric command that matches nothing.
  EXPECT_EQ(parse_body("M1 2 3", 2, 25).action, PxlAction::none);
}

TEST(Body, DirectTextLineDependsOnScreenRows) {
  // The same body is refused or accepted by the row count alone, so the caller must pass the rows
  // now in use.
  EXPECT_EQ(parse_body("D1 43 1", 3, 25).action, PxlAction::none);
  EXPECT_EQ(parse_body("D1 43 1", 3, 43).action, PxlAction::direct_text);
}

TEST(MusicCheck, AcceptsTheLanguageAndRejectsTheRest) {
  // The elements are spelled as string_view because a braced list in a for loop needs one common
  // type, and the tunes are not plain literals. The rows cover both ends of each range, blanks
  // between a letter and its number, and lower case.
  for (std::string_view ok :
       {std::string_view(""), std::string_view("MB "), kTune1, kTune2,
        std::string_view("C#D-E+F4.G.."), std::string_view("O0 O6 N0 N84 L1 L64 T32 T255 P1 P64"),
        std::string_view("<<>> ml ms mn mb"), std::string_view("N37."),
        std::string_view("MB  L4 CDE"), std::string_view("L 4 C 8 . O 2")})
    EXPECT_TRUE(music_playable(ok)) << ok;
  // Most numbers lie one step outside a range. The long T value must be refused and not overflow
  // into a valid tempo. "O0 C-" would go below the lowest note and "O6 B+" above the highest, so a
  // note is judged together with the octave in force. MF is refused wherever it stands, in either
  // case.
  for (const char* bad : {"O7",
                          "N85",
                          "L0",
                          "L65",
                          "T31",
                          "T256",
                          "P0",
                          "C65",
                          "X",
                          "M",
                          "MZ",
                          "L",
                          "T99999999999999999999",
                          "H",
                          "C;D",
                          "N-1",
                          "MF",
                          "L4 C mf D",
                          "O0 C-",
                          "O6 B+",
                          "C..........."})
    EXPECT_FALSE(music_playable(bad)) << bad;
}

// The interpreter reports an error for exactly the bodies that the shared grammar marks as
// not clean, on screens of 25 and 43 rows and whichever octave earlier music left the
// player in: what the service relays on that judgement never gives a receiver the error
// report. (Voice commands reach outside programs and are judged apart.)
struct Interpreter : testing::MediaFixture {
  int error_reports() const {
    // The log is read into one string first, so that the positions found all refer to the same
    // text. It grows through the whole test, which makes a single count meaningless: callers
    // compare the counts before and after a command.
    const std::string log = sound_log();
    int n = 0;
    for (size_t p = log.find("tone 100 549"); p != std::string::npos;
         p = log.find("tone 100 549", p + 1))
      ++n;
    return n;
  }
};

TEST_F(Interpreter, ReportsAnErrorExactlyForTheBodiesTheGrammarCallsUnclean) {
  for (int16_t rows : {25, 43}) {
    // The state and the text screen must agree on the rows before the screen is cleared; the line
    // check of D commands depends on them too.
    t.state.screen_rows = rows;
    m.text().set_text_mode(rows);
    clear_screen(t);
    for (const auto& c : formats::cases::kBodies) {
      if (c.action == PxlAction::voice_play || c.action == PxlAction::voice_receive) continue;
      bool reported = false;
      // A string that sets no octave starts in the one left behind. "M C-" fails after octave 0
      // but can play after octave 6, so an error in either round counts as reported.
      for (const char* octave : {"MO0", "MO6"}) {
        m.sound().stop_music();
        execute(octave);
        // An earlier body may have left a small viewing window, which could change how the next
        // one is judged.
        execute("V1");
        // Counted after the preparing commands, so that the difference belongs to the body under
        // test.
        const int before = error_reports();
        execute(c.body);
        reported = reported || error_reports() > before;
      }
      // Equality checks both directions: an unclean body that passes silently fails the test just
      // as a clean one that gives a report does.
      EXPECT_EQ(reported, !c.clean) << '"' << c.body << "\" on " << rows << " rows";
    }
  }
}

}  // namespace
}  // namespace korvel
