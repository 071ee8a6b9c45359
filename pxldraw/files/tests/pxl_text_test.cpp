// The text form of pictures: the writer's lines, the reader's field rules, and whole files
// with skipped letters, unknown letters, corrupt lines and too many commands.
#include "pxldraw/files/pxl_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pxldraw {
namespace {

// Puts ASCII 31 in front of a bare body, as read_pxl_line demands it before it looks at the
// letter.
std::string line(const std::string& body) {
  return std::string(1, kIntroducer) + body;
}

TEST(PxlText, WritesTheTwoCommandExample) {
  CommandBuffer b;
  b.append(CommandRecord::circle(320, 175, 100, 14));
  b.append(CommandRecord::line(320, 175, 320, 275, 4));
  // The literal is broken after \x1f because a hex escape takes in every hex digit that follows,
  // and C14 would be read as part of it.
  EXPECT_EQ(write_pxl_text(b),
            "\x1f"
            "C14 320,175 100\r\n\x1f"
            "L4 320,175 320,275\r\n");
}

TEST(PxlText, BodiesByKind) {
  struct Case {
    CommandRecord r;
    const char* body;
  };
  // direct_text takes column, line, colour, but its body has the line first, so (10, 5, 15) gives
  // D15 5,10*. The ellipses walk through ellipse_fields: 20 / 40 = 0.5 keeps the horizontal 40 as
  // R, 50 / 10 = 5 makes R the vertical 50, a horizontal radius of 0 takes 10 without a division,
  // and 0 / 40 is raised to 0.1.
  const Case cases[] = {
      {CommandRecord::fill(320, 175, 2, 14), "F2 320,175 14"},
      {CommandRecord::pixel(-3, 7, 0), "P0 -3,7"},
      {CommandRecord::rectangle(10, 20, 30, 40, 7), "R7 10,20 30,40"},
      {CommandRecord::triangle(1, 2, 3, 4, 5, 6, 12), "T12 1,2 3,4 5,6"},
      {CommandRecord::direct_text(10, 5, 15), "D15 5,10*"},
      {CommandRecord::sound(440, 18), "S440 18"},
      {CommandRecord::wait(), "W"},
      // Ellipse: R and the aspect, limited to 0.1..10, three decimals.
      {CommandRecord::ellipse(100, 50, 40, 20, 2), "E2 100,50 40 0.500"},
      {CommandRecord::ellipse(100, 50, 10, 50, 2), "E2 100,50 50 5.000"},
      {CommandRecord::ellipse(100, 50, 0, 40, 2), "E2 100,50 40 10.000"},
      {CommandRecord::ellipse(100, 50, 40, 0, 2), "E2 100,50 40 0.100"},
      {CommandRecord::ellipse(100, 50, 30, 10, 2), "E2 100,50 30 0.333"},
  };
  for (const Case& c : cases) EXPECT_EQ(pxl_body(c.r).value_or("(none)"), c.body);
  EXPECT_FALSE(pxl_body(CommandRecord::empty()));
  EXPECT_FALSE(pxl_body(CommandRecord::header(3)));
}

// What the terminal makes of every body the writer produces: the same command, fields and
// values, run without an error report.
TEST(PxlText, WrittenBodiesAreWhatTheTerminalExecutes) {
  using formats::PxlAction;
  struct Case {
    CommandRecord r;
    PxlAction action;
    // Expected numbers in body order, the colour first except for the tone, which has none. An
    // ellipse ends with R here, since its aspect is checked through real[4] below.
    std::vector<int> whole;
  };
  const Case cases[] = {
      {CommandRecord::circle(320, 175, 100, 14), PxlAction::circle, {14, 320, 175, 100}},
      {CommandRecord::ellipse(100, 50, 40, 20, 2), PxlAction::ellipse, {2, 100, 50, 40}},
      {CommandRecord::ellipse(100, 50, 10, 50, 2), PxlAction::ellipse, {2, 100, 50, 50}},
      {CommandRecord::fill(320, 175, 2, 14), PxlAction::fill, {2, 320, 175, 14}},
      {CommandRecord::line(-5, 10, 639, 349, 4), PxlAction::line, {4, -5, 10, 639, 349}},
      {CommandRecord::pixel(7, 8, 15), PxlAction::point, {15, 7, 8}},
      {CommandRecord::rectangle(10, 20, 30, 40, 7), PxlAction::rectangle, {7, 10, 20, 30, 40}},
      {CommandRecord::triangle(639, 349, 0, 0, 320, 175, 12),
       PxlAction::triangle,
       {12, 639, 349, 0, 0, 320, 175}},
      {CommandRecord::direct_text(80, 25, 15), PxlAction::direct_text, {15, 25, 80}},
      {CommandRecord::sound(440, 18), PxlAction::tone, {440, 18}},
      {CommandRecord::wait(), PxlAction::wait, {}},
  };
  for (const Case& c : cases) {
    const std::string body = pxl_body(c.r).value();
    formats::PxlCommand cmd = formats::parse_pxl_body(body, 25);
    EXPECT_EQ(cmd.action, c.action) << body;
    for (size_t i = 0; i < c.whole.size(); ++i) EXPECT_EQ(cmd.whole[i], c.whole[i]) << body;
    EXPECT_TRUE(formats::pxl_runs_cleanly(cmd)) << body;
  }
  // The ellipse's aspect gives the terminal the editor's radii back.
  EXPECT_DOUBLE_EQ(formats::parse_pxl_body("E2 100,50 40 0.500", 25).real[4], 0.5);
  EXPECT_DOUBLE_EQ(formats::parse_pxl_body("E2 100,50 50 5.000", 25).real[4], 5.0);
}

TEST(PxlText, ReadsFieldsAsTheWriterLaysThemOut) {
  struct Case {
    const char* body;
    CommandRecord r;
  };
  // Junk in place of an aspect reads as 0 and so gives a vertical radius of 0. In the first L4
  // case the field -5 is dropped up to its comma, which keeps 10 as y1. In D15 5,10*Hello the star
  // goes as the one character after the 10, and Hello is never looked at.
  const Case cases[] = {
      {"C14 320,175 100", CommandRecord::circle(320, 175, 100, 14)},
      {"c4 1,2 3", CommandRecord::circle(1, 2, 3, 4)},
      {"E2 100,50 50 5.000", CommandRecord::ellipse(100, 50, 10, 50, 2)},
      {"E2 100,50 40 0.500", CommandRecord::ellipse(100, 50, 40, 20, 2)},
      {"E2 100,50 40 junk", CommandRecord::ellipse(100, 50, 40, 0, 2)},
      {"F2 320,175 14", CommandRecord::fill(320, 175, 2, 14)},
      // A field that does not start with a digit is 32000 (255 for a byte).
      {"L4 -5,10 20,30", CommandRecord::line(32000, 10, 20, 30, 4)},
      {"L4 1,2", CommandRecord::line(1, 2, 32000, 32000, 4)},
      {"P15 7,8", CommandRecord::pixel(7, 8, 15)},
      {"R7 10,20 30,40", CommandRecord::rectangle(10, 20, 30, 40, 7)},
      {"T12 1,2 3,4 5,6", CommandRecord::triangle(1, 2, 3, 4, 5, 6, 12)},
      {"D15 5,10*Hello", CommandRecord::direct_text(10, 5, 15)},
      {"D15 5", CommandRecord::direct_text(255, 5, 15)},
      {"S440 18", CommandRecord::sound(440, 18)},
      {"S440", CommandRecord::sound(440, 255)},
      {"W", CommandRecord::wait()},
      {"B", CommandRecord::empty()},
      {"Q1 2,3", CommandRecord::empty()},
  };
  for (const Case& c : cases) {
    PxlLine l = read_pxl_line(line(c.body));
    ASSERT_EQ(l.what, PxlLine::kCommand) << c.body;
    EXPECT_EQ(l.record, c.r) << c.body;
  }
  // The letter alone decides, in either case, and nothing after it is parsed: mT120 L4 C is passed
  // over whole, not read as a T or L command.
  for (const char* skipped : {"MX1", "A15 320,175 100 0 90", "V1", "X", "mT120 L4 C"})
    EXPECT_EQ(read_pxl_line(line(skipped)).what, PxlLine::kSkipped) << skipped;
  // These go in without line(), since the first two must lack the introducer. Unlike a coordinate,
  // a colour or a border has no default: missing, not all digits or above 255, it spoils the line.
  // With -1e300 the radius is held at -32768 before it becomes an int, and is then refused as
  // negative.
  for (const char* bad : {"", "C14 320,175 100",
                          "\x1f"
                          "C",
                          "\x1f"
                          "Cx 1,2 3",
                          "\x1f"
                          "C-1 1,2 3",
                          "\x1f"
                          "F2 1,2 x",
                          "\x1f"
                          "F2 1,2",
                          "\x1f"
                          "F2 1,2 256",
                          // A negative aspect makes a negative radius, which nothing draws.
                          "\x1f"
                          "E2 100,50 40 -0.500",
                          "\x1f"
                          "E2 100,50 40 -1e300"})
    EXPECT_EQ(read_pxl_line(bad).what, PxlLine::kCorrupt) << bad;
}

TEST(PxlText, WriterOutputReadsBack) {
  CommandBuffer b;
  b.append(CommandRecord::circle(320, 175, 100, 14));
  b.append(CommandRecord::ellipse(100, 50, 40, 20, 2));
  // Aspects whose rounding to three decimals falls just short of the radius (0.344 for
  // 31 / 90, 8.182 for 90 / 11).
  b.append(CommandRecord::ellipse(320, 130, 90, 31, 11));
  // 90 / 8.182 is about 10.9998, which would truncate to 10; the reader's slack of about 0.0007
  // lifts it just past 11.
  b.append(CommandRecord::ellipse(320, 130, 11, 90, 11));
  // This is the largest error the rounding can make, half a last decimal. 94 / 2.938 falls short
  // of 32 by about 0.00545, exactly what the slack gives back, so only the extra 1e-9 covers the
  // rounding of the sums.
  b.append(CommandRecord::ellipse(320, 130, 32, 94, 11));  // 2.9375, written 2.938
  b.append(CommandRecord::fill(5, 6, 3, 9));
  b.append(CommandRecord::triangle(1, 2, 3, 4, 5, 6, 12));
  b.append(CommandRecord::direct_text(80, 25, 1));
  b.append(CommandRecord::sound(10000, 99));
  b.append(CommandRecord::wait());
  std::vector<std::string> lines;
  std::string text = write_pxl_text(b);
  // Cuts at each CR LF and drops the pair, as the reader takes lines without their end. The loop
  // relies on the last line being ended too: otherwise end would be npos and at would wrap round
  // to 1.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  CommandBuffer back;
  ASSERT_EQ(read_pxl_text(lines, back), 0);
  ASSERT_EQ(back.count(), b.count());
  for (int i = 1; i <= b.count(); ++i) EXPECT_EQ(back.at(i), b.at(i)) << i;
}

TEST(PxlText, FilesWithSkippedUnknownAndCorruptLines) {
  CommandBuffer b;
  // The third line plays music and takes no slot; the unknown letter keeps an empty one.
  EXPECT_EQ(read_pxl_text({line("C1 1,1 1"), line("P2 2,2"), line("MX1"), line("B"), line("W")}, b),
            0);
  ASSERT_EQ(b.count(), 4);
  EXPECT_EQ(b.at(3).kind(), kEmpty);
  EXPECT_EQ(b.at(4).kind(), kWait);

  // An appended save leaves an empty line, which is corrupt at its own number.
  EXPECT_EQ(read_pxl_text({line("W"), line("MX1"), line("W"), "", line("W")}, b), 3);
  // The number counts only lines that take a slot: the empty line above is fourth in its file but
  // gives 3, because MX1 is passed over. Here the very first line has no introducer.
  EXPECT_EQ(read_pxl_text({"text", line("W")}, b), 1);
}

TEST(PxlText, MoreThanFourThousandCommandsAreRefused) {
  std::vector<std::string> lines(CommandBuffer::kCapacity, line("P1 1,1"));
  CommandBuffer b;
  EXPECT_EQ(read_pxl_text(lines, b), 0);
  EXPECT_EQ(b.count(), 4000);
  lines.push_back(line("MX2"));  // skipped lines do not count
  EXPECT_EQ(read_pxl_text(lines, b), 0);
  // The 4002nd line but the 4001st command, so take returns its number before it puts anything in
  // the buffer. The same buffer serves all three reads because each new reader clears it.
  lines.push_back(line("W"));
  EXPECT_EQ(read_pxl_text(lines, b), 4001);
}

}  // namespace
}  // namespace pxldraw
