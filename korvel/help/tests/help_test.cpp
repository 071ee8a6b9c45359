// The help and information pages: their exact lines, how they fit the screen, and paging
// with ESC and other keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/help/help_pages.h"
#include "korvel/help/install_help.h"
#include "korvel/help/show_pages.h"
#include "platform/machine.h"

namespace korvel {
namespace {

// Index 2 is page 3. The empty first and last lines are compared too, so a blank line gained or
// lost fails the test.
TEST(HelpPages, CommandListLinesAreExact) {
  const std::vector<std::string> expected = {
      "",
      "The list of graphics commands are:",
      "",
      "           A - Arc              Ac x,y r sa,ea",
      "           C - Circle           Cc x,y r",
      "           D - Direct text      Dc lp cp",
      "           E - Elipse           Ec x,y r a",
      "           F - Fill with color  Fc x,y b",
      "           L - Line             Lc x,y x,y",
      "           M - Music            MX1  or  MX2  or  M{notes}",
      "           P - Point            Pc x,y",
      "           R - Rectangle        Rc x,y x,y",
      "           S - Sound            Sf t",
      "           T - Triangle         Tc x,y x,y x,y",
      "           V - Viewing window   V1  or  V2 x,y x,y",
      "           W - Wait 1 second    W",
      "           X - eXit graphics    X",
      "",
  };
  EXPECT_EQ(help_pages(0)[2].lines, expected);
}

// A page of 24 lines that all end in CR LF leaves the cursor on row 25, so a 25-row screen does
// not scroll its first line away. The page count is an ASSERT because the indexing further down
// relies on it.
TEST(HelpPages, EveryPageFitsTheScreenAndKeepsItsBlanks) {
  for (int16_t system : {0, 1}) {
    auto pages = help_pages(system);
    ASSERT_EQ(pages.size(), 5u);
    for (const Page& p : pages) {
      EXPECT_LE(p.lines.size(), 24u);
      for (const std::string& l : p.lines) EXPECT_LE(l.size(), 80u) << l;
    }
  }
  auto pages = help_pages(0);
  EXPECT_EQ(pages[3].lines[3],
            "  c   color (0-15)             b   border color to stop at (0-15) ");
  EXPECT_EQ(pages[3].lines[19], "       (The file KORO1.PXL contains examples of all commands)");
  EXPECT_FALSE(pages[1].last_line_ends);
  EXPECT_EQ(pages[1].lines.back(), "angles, you can create almost anything.");
  EXPECT_EQ(pages[4].lines.back(), "CTRL-HOME M T120 O3 MN L8EE L4E L8EE L4E L8EGCD L2E [ENTER]");
  EXPECT_EQ(pages[0].lines[0], "          Press ALT plus a letter for the following actions:");
}

// The first 17 lines are common to both services; the notice is therefore gathered from index 17
// on, and F10 must not turn up in it.
TEST(HelpPages, FirstPageEndsWithKeysOrTermsByServiceType) {
  auto velmora = help_pages(0)[0].lines;
  auto bix = help_pages(1)[0].lines;
  ASSERT_GE(velmora.size(), 17u);
  EXPECT_EQ(std::vector<std::string>(velmora.begin(), velmora.begin() + 17),
            std::vector<std::string>(bix.begin(), bix.begin() + 17));
  EXPECT_EQ(velmora.back(), "                       F10 - Log Off");
  std::string notice;
  for (size_t i = 17; i < bix.size(); ++i) notice += bix[i] + "\n";
  EXPECT_NE(notice.find("Commercial use"), std::string::npos);
  EXPECT_NE(notice.find("Post Office Box"), std::string::npos);
  EXPECT_NE(notice.find("Telephone"), std::string::npos);
  EXPECT_EQ(notice.find("F10"), std::string::npos);
  // Only page 1 may depend on the service type; pages 2 to 5 must be equal line for line.
  for (int p = 1; p < 5; ++p) EXPECT_EQ(help_pages(0)[p].lines, help_pages(1)[p].lines);
}

TEST(InformationPages, SixPagesUnderATitleBlock) {
  auto pages = information_pages();
  ASSERT_EQ(pages.size(), 6u);
  const auto& first = pages[0].lines;
  // Six blanks and 67 signs put the rule in columns 7 to 73, whose middle is column 40.
  EXPECT_EQ(first[2], std::string(6, ' ') + std::string(67, '='));
  size_t at = first[3].find("Information");
  ASSERT_NE(at, std::string::npos);
  // "Information" has 11 letters, so its middle lies at + 5.5. Within 1.5 of 40 this allows a
  // start index from 33 to 36.
  EXPECT_NEAR(double(at) + 11 / 2.0, 40, 1.5);  // centred
  EXPECT_NE(pages[1].lines[1].find("For the future:"), std::string::npos);
  EXPECT_NE(pages[5].lines[1].find("Getting started"), std::string::npos);
  for (const Page& p : pages) {
    EXPECT_LE(p.lines.size(), 24u);
    for (const std::string& l : p.lines) EXPECT_LE(l.size(), 80u) << l;
  }
}

struct Paging : ::testing::Test {
  pc::Machine m{pc::Config::quiet()};
  Terminal t{m};
  void SetUp() override {
    m.text().set_text_mode(25);
    clear_screen(t);
    install_help(t);
  }
  // Keys are queued before the display starts, so each page_wait finds one ready. Tests end the
  // queue with a "z" that must survive, which shows exactly how many keys the display read.
  void keys(std::string_view chars) {
    for (char c : chars) m.keyboard().push(pc::key_for_char(uint8_t(c)));
  }
  // The key left over after the display ended, 0 if none.
  char left_over() {
    auto k = m.keyboard().read_key();
    return k ? char(k->ascii) : 0;
  }
  // Writes to the line store only and not to the screen, so "hello" can become visible only
  // through a redraw from the store.
  void feed_text() {
    StoreLine& l = t.screen_line_store.line(1);
    std::string_view hello = "hello";
    std::copy(hello.begin(), hello.end(), l.begin());
  }
  std::string screen_row(int r) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s.push_back(char(m.text().char_at(r, c)));
    return s;
  }
};

TEST_F(Paging, EscOnTheFirstPageEndsAtOnce) {
  keys("\x1bz");
  show_help(t);
  EXPECT_EQ(left_over(), 'z');
}

// Help has five pages and takes "abcde"; information has six and takes "abcdef". In the last run
// "a" and "b" turn two pages and ESC ends the display on the third.
TEST_F(Paging, FiveKeysWalkThroughTheHelp) {
  keys("abcdez");
  show_help(t);
  EXPECT_EQ(left_over(), 'z');
  keys("abcdefz");
  show_information(t);
  EXPECT_EQ(left_over(), 'z');
  keys("ab\x1bz");
  show_information(t);
  EXPECT_EQ(left_over(), 'z');
}

TEST_F(Paging, PageIsPrintedWhiteOnBlueFromTheTop) {
  Page p = help_pages(0)[1];
  print_page(t, p);
  // This holds only if the page's first line is exactly 62 characters long, as the whole line is
  // compared with a 62-character piece of the row.
  EXPECT_EQ(screen_row(1).substr(0, 62), p.lines[0]);
  EXPECT_EQ(screen_row(23).substr(0, p.lines[22].size()), p.lines[22]);
  // The page has 23 lines; with a line end after the last one the cursor would be on row 24.
  EXPECT_EQ(m.text().row(), 23);  // no line end after the last line
  // The attribute holds the background 1 in its high half and the foreground 15 in its low half.
  EXPECT_EQ(m.text().attr_at(1, 1), 0x1F);
}

TEST_F(Paging, AltHFromTheGraphicsScreenEndsOnTheRedrawnTextScreen) {
  feed_text();
  // Both the terminal's own state and the video mode are set: show_pages decides by screen_mode
  // whether to leave the graphics screen, and the checks below look at both.
  t.state.screen_mode = kGraphicsScreen;
  m.video().set_mode(0x10, 25);
  keys("\x1b");
  // The single ESC ends the help on page 1, after which the command redraws the stored text.
  t.commands[35](t);
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  EXPECT_EQ(m.video().mode(), 3);
  EXPECT_EQ(screen_row(1).substr(0, 5), "hello");
}

}  // namespace
}  // namespace korvel
