// Copy and paste without a window: the cells a drag covers, the text copied and typed back,
// and the pace of the typing.
#include "../backends/sdl/text_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/video.h"

namespace pc::sdl {
namespace {

TEST(TextSelection, WindowPointsFallOnCells) {
  const Rect text25{0, 0, 720, 540};      // 720x400 frame, 9x16 cells, scale 1
  const Rect text43{240, 0, 1440, 1080};  // 640x350 frame, 8x8 cells, bars at the sides
  struct Case {
    Point p;
    Rect picture;
    Size frame, cell;
    int rows;
    Cell cell_at;
  } cases[] = {
      {{0, 0}, text25, {720, 400}, {9, 16}, 25, {0, 0}},
      {{9 * 79 + 8, 539}, text25, {720, 400}, {9, 16}, 25, {24, 79}},
      {{9 * 5 + 4, 8 * 540 / 400 + 27}, text25, {720, 400}, {9, 16}, 25, {1, 5}},
      {{-30, -5}, text25, {720, 400}, {9, 16}, 25, {0, 0}},  // off the picture: clamped
      {{5000, 5000}, text25, {720, 400}, {9, 16}, 25, {24, 79}},
      {{240 + 56, 1079}, text43, {640, 350}, {8, 8}, 43, {42, 3}},  // below row 43
      {{10, 10}, text43, {640, 350}, {8, 8}, 43, {0, 0}},           // over the bar
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell_at(c.p, c.picture, c.frame, c.cell, c.rows), c.cell_at) << c.p.x << "," << c.p.y;
}

// A screen of three rows with trailing blanks, a NUL cell and code page 437 characters.
uint8_t screen_char(Cell c) {
  static const std::array<std::string, 3> rows = {
      std::string("Caf\x82 \xC9\xCD\xBB", 8) + std::string(72, ' '),
      std::string("a\0b \x01 end", 9) + std::string(71, ' '),
      std::string(80, ' '),
  };
  return uint8_t(rows[size_t(c.row)][size_t(c.col)]);
}

TEST(TextSelection, CopiesRowsInReadingOrderTrimmedAsUtf8) {
  struct Case {
    Selection s;
    std::string text;
  } cases[] = {
      {{{0, 0}, {0, 79}}, "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {{{1, 2}, {0, 3}}, "\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\na b"},  // backwards
      {{{0, 5}, {1, 79}}, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\na b \xE2\x98\xBA end"},
      {{{1, 0}, {2, 40}}, "a b \xE2\x98\xBA end\n"},  // a blank last row stays a line
      {{{2, 3}, {2, 3}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selection_text(c.s, screen_char), c.text);
    EXPECT_EQ(selection_text(Selection{c.s.to, c.s.from}, screen_char), c.text);
  }
  EXPECT_TRUE((Selection{{0, 70}, {2, 3}}).covers({1, 0}));
  EXPECT_TRUE((Selection{{0, 70}, {2, 3}}).covers({0, 79}));
  EXPECT_FALSE((Selection{{0, 70}, {2, 3}}).covers({0, 69}));
  EXPECT_FALSE((Selection{{2, 3}, {0, 70}}).covers({2, 4}));
}

TEST(TextSelection, InvertsTheCoveredCellsOnly) {
  Frame f{720, 400, std::vector<uint32_t>(720 * 400, 0x0000AA)};
  invert_selection(f, Selection{{1, 79}, {2, 0}}, Size{9, 16});
  auto at = [&](int x, int y) { return f.pixels[size_t(y) * 720 + size_t(x)]; };
  EXPECT_EQ(at(79 * 9, 16), 0xFFFF55u);  // row 1, column 79
  EXPECT_EQ(at(8, 47), 0xFFFF55u);       // row 2, column 0, its last pixel
  EXPECT_EQ(at(9, 32), 0x0000AAu);       // row 2, column 1
  EXPECT_EQ(at(78 * 9 + 8, 16), 0x0000AAu);
}

TEST(TextSelection, PastedTextIsTypedInTheCodePage) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string typed;
  } cases[] = {
      {"line ends each way", "a\r\nb\nc\rd\n\n", "a\rb\rc\rd\r\r"},
      {"a tab is typed", "a\tb", "a\tb"},
      {"accents and box drawing", "\xC3\xA9\xC3\xBC\xC2\xA3 \xE2\x95\x94\xE2\x96\x91",
       "\x82\x81\x9C \xC9\xB0"},
      {"what the code page lacks is left out", "5\xE2\x82\xAC \xF0\x9F\x98\x80!", "5 !"},
      {"glyphs of control codes are not typed as controls", "\xE2\x98\xBA\xE2\x8C\x82x", "x"},
      {"other control characters are left out", std::string("a\x1b[2J\x07\0b", 8), "a[2Jb"},
      {"malformed UTF-8 is skipped",
       "a\xC3(\xE2\x82z\xC0\xAF\xED\xA0\x80\xFF"
       "b",
       "a(zb"},
  };
  for (const Case& c : cases) EXPECT_EQ(paste_characters(c.utf8), c.typed) << c.what;

  // Every printable character of the code page comes back as copied.
  std::string all;
  for (int ch = 32; ch < 256; ++ch)
    if (ch != 127) all.push_back(char(ch));
  std::string copied = selection_text(Selection{{0, 0}, {2, 79}}, [&](Cell c) -> uint8_t {
    size_t i = size_t(c.row * 80 + c.col);
    return i < all.size() ? uint8_t(all[i]) : ' ';
  });
  std::string back = paste_characters(copied);
  back.erase(std::remove(back.begin(), back.end(), '\r'), back.end());
  EXPECT_EQ(back, all.substr(0, all.find_last_not_of(' ') + 1));

  EXPECT_EQ(paste_characters(std::string(kPasteLimit + 10, 'x')).size(), kPasteLimit);
}

TEST(TextSelection, PasteWaitsForTheProgramAndTheLine) {
  constexpr double kAt2400 = 10.0 / 2400;  // one character of 10 bits
  PastePacer p;
  p.add("abc");
  EXPECT_EQ(p.next(1.0, true, kAt2400), 'a');
  EXPECT_EQ(p.next(1.0 + kAt2400 / 2, true, kAt2400), std::nullopt);  // too soon
  EXPECT_EQ(p.next(1.0 + kAt2400, false, kAt2400), std::nullopt);     // the key not yet taken
  EXPECT_EQ(p.next(1.0 + kAt2400, true, kAt2400), 'b');
  EXPECT_DOUBLE_EQ(p.due(), 1.0 + 2 * kAt2400);
  // Without a line, as fast as the program takes the keys.
  EXPECT_EQ(p.next(1.0 + 2 * kAt2400, true, 0), 'c');
  EXPECT_FALSE(p.waiting());
  EXPECT_EQ(p.next(5.0, true, 0), std::nullopt);

  // Over a second at 2400 bit/s a paste types no more than the line carries.
  p.add(std::string(1000, 'x'));
  int typed = 0;
  for (double t = 10.0; t < 11.0; t += 0.0005) typed += p.next(t, true, kAt2400).has_value();
  EXPECT_LE(typed, 241);
  EXPECT_GE(typed, 200);
  p.clear();
  EXPECT_FALSE(p.waiting());
}

}  // namespace
}  // namespace pc::sdl
