// pxldraw end to end: the start-up checks, the main screen at its coordinates, the pointer
// shapes, and a session that draws with every tool, checks the screen after each and saves
// the picture, whose .PXL text must be exactly what the tools made.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.h"
#include "pxldraw_e2e.h"

namespace {

using namespace e2e::pxldraw;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xAA0000;
constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kDarkGrey = 0x555555;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

e2e::Image snapshot(const e2e::Run& r, const std::string& name) {
  e2e::Image png;
  EXPECT_TRUE(e2e::decode_png(r.read(name + ".png"), png)) << name;
  if (png.pixels.empty()) {
    png.width = 640;
    png.height = 480;
    png.pixels.assign(640 * 480, 0xDEAD);
  }
  return png;
}

TEST(PxldrawStart, FailuresLeaveGraphicsWithTheirMessageAndStatus) {
  struct Case {
    const char* var;
    const char* value;
    int status;
    const char* first_line;
  };
  const Case cases[] = {
      {"PC_ADAPTER", "none", 1, "Graphics error : No EGA or VGA display adapter found"},
      {"PC_ADAPTER", "ega", 1, "Graphics error : Graphics mode not supported by this display"},
      {"PC_MOUSE", "none", 2, "Mouse error : Mouse not installed or compatible"},
  };
  for (const Case& c : cases) {
    e2e::Run r = run_pxldraw("", e2e::fresh_dir("pxldraw-start"), {{c.var, c.value}});
    EXPECT_EQ(r.status, c.status) << c.value;
    std::string screen = r.read("final.txt");
    EXPECT_EQ(screen.rfind(c.first_line, 0), 0u) << screen;
    EXPECT_NE(screen.find("\nProgram aborted..."), std::string::npos) << screen;
  }
}

TEST(PxldrawStart, MainScreenLayoutAndPointerShapes) {
  std::string script = std::string(kPastStartUp) + mouse(500, 200) + "snap drawing\n" +
                       mouse(500, 420) + "snap menu\n" + mouse(600, 350) + "snap on_row\n" +
                       "key q\n";
  e2e::Run r = run_pxldraw(script, e2e::fresh_dir("pxldraw-layout"));
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(r.read("final.txt").rfind("PXLDraw version 1.10, release A", 0), 0u);

  e2e::Image s = snapshot(r, "drawing");
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  EXPECT_EQ(s.at(0, 350), kWhite);  // separator
  EXPECT_EQ(s.at(639, 350), kWhite);
  EXPECT_EQ(s.at(0, 349), kBlack);
  for (int k = 0; k < 20; ++k) {
    const int x0 = 75 + 25 * k;
    EXPECT_EQ(s.at(x0, 362), kWhite) << k;  // cell outlines
    EXPECT_EQ(s.at(x0 + 25, 362), kWhite) << k;
    EXPECT_EQ(s.at(x0 + 12, 375), kWhite) << k;
  }
  EXPECT_EQ(s.at(75 + 13, 363), kWhite);  // the pixel icon
  EXPECT_EQ(s.at(375 + 12, 362), kRed);   // the wait icon's octagon
  EXPECT_EQ(s.at(100, 450), kWhite);      // left colour square
  EXPECT_EQ(s.at(150, 450), kBlack);      // right colour square
  EXPECT_EQ(s.at(125, 425), kWhite);
  EXPECT_EQ(s.at(175 + 25 * 14 + 12, 462), kYellow);  // palette cell 14
  EXPECT_EQ(s.at(175 + 25 * 8 + 12, 462), kDarkGrey);
  EXPECT_EQ(s.at(575, 475), kWhite);

  // The ring with a cross above row 350 (its left edge 7 pixels from the hot spot), the
  // arrow below, and the shape kept on row 350.
  EXPECT_EQ(s.at(493, 200), kWhite);
  e2e::Image menu = snapshot(r, "menu");
  EXPECT_EQ(menu.at(493, 420), kBlack);
  EXPECT_EQ(menu.at(500, 420), kWhite);
  EXPECT_EQ(menu.at(500, 425), kWhite);  // the arrow's body below its tip
  e2e::Image kept = snapshot(r, "on_row");
  EXPECT_EQ(kept.at(593, 350), kWhite);  // the ring's left edge would have turned it black
}

TEST(PxldrawTools, EveryToolDrawsAndTheSavedTextIsWhatItDrew) {
  const std::string dir = e2e::fresh_dir("pxldraw-tools");
  std::string s = kPastStartUp;
  // Line, with its rubber band shown while the pointer moves.
  s += cell(kLineCell) + click(100, 100) + mouse(300, 150) + "snap band\n" + click(300, 100) +
       mouse(400, 300) + "snap line\n";
  // With the right button and black: a white rubber band, a black line over the white one.
  s += click(200, 60, "right") + mouse(200, 140) + "snap black_band\n" + click(200, 140, "right");
  // Second click on the line cell: thick lines.
  s += cell(kLineCell) + click(100, 150) + click(100, 300) + mouse(400, 300) + "snap thick\n";
  s += cell(kCircleCell) + click(320, 175) + click(323, 179);
  s += cell(kEllipseCell) + click(100, 50) + click(140, 70);
  s += cell(kRectangleCell) + click(400, 50) + click(450, 80);
  s += cell(kTriangleCell) + click(500, 50) + click(600, 100) + click(550, 150);
  s += cell(kPixelCell) + click(10, 10);
  // Right colour white, left colour red (which starts the pixel tool again), then a fill
  // inside the rectangle up to its white outline.
  s += colour(15, "right") + colour(4) + click(20, 20);
  s += cell(kFillCell) + click(420, 60) + mouse(420, 200) + "snap filled\n";
  // A right click below the drawing area ends the tool too; off the palette it does no more.
  s += click(cell_x(kPixelCell), kCellY, "right") + mouse(420, 200) + "snap ended\n";
  s += cell_then(kWaitCell, "until \"Wait command inserted.\"\n");
  s += cell_then(kSoundCell, "until \"Sound command\"\n") + "type \"440\\r18\\r\"\n" +
       "until \"Sound command inserted.\"\n";
  s += cell_then(kTextCell, "until \"Text Placement\"\n") + "type \"10\\r5\\r\"\n" +
       "until \"(press a key)\"\nkey Space\n";
  s += cell_then(kSaveCell, "until \"File to save as\"\n") + "type \"pic\\r\"\nwait 0.5\n";
  s += cell(kExitCell);
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  EXPECT_EQ(file_text(dir + "/PIC.PXL"),
            "\x1f"
            "L15 100,100 300,100\r\n"
            "\x1f"
            "L0 200,60 200,140\r\n"
            "\x1f"
            "L15 100,150 100,300\r\n"
            "\x1f"
            "L15 99,150 99,300\r\n"
            "\x1f"
            "C15 320,175 5\r\n"
            "\x1f"
            "E15 100,50 40 0.500\r\n"
            "\x1f"
            "R15 400,50 450,80\r\n"
            "\x1f"
            "T15 500,50 600,100 550,150\r\n"
            "\x1f"
            "P15 10,10\r\n"
            "\x1f"
            "P4 20,20\r\n"
            "\x1f"
            "F4 420,60 15\r\n"
            "\x1f"
            "W\r\n"
            "\x1f"
            "S440 18\r\n"
            "\x1f"
            "D4 5,10*\r\n");
  EXPECT_NE(r.read("text.log")
                .find("You need to add your text to the .PXL file later.  Line = 14"
                      " (press a key)"),
            std::string::npos);
  EXPECT_NE(r.read("text.log").find("Thick line mode engaged."), std::string::npos);

  e2e::Image band = snapshot(r, "band");
  EXPECT_EQ(band.at(200, 125), kWhite);  // on the band from (100,100) to (300,150)
  EXPECT_EQ(band.at(200, 100), kBlack);  // the line is not there yet
  e2e::Image line = snapshot(r, "line");
  EXPECT_EQ(line.at(200, 100), kWhite);
  EXPECT_EQ(line.at(200, 125), kBlack);  // the band left no trace
  e2e::Image black_band = snapshot(r, "black_band");
  EXPECT_EQ(black_band.at(200, 80), kWhite);   // a black shape's band shows in white
  EXPECT_EQ(black_band.at(200, 100), kBlack);  // and xors the white line it crosses
  e2e::Image thick = snapshot(r, "thick");
  EXPECT_EQ(thick.at(200, 100), kBlack);  // the black line cut the first one
  EXPECT_EQ(thick.at(100, 200), kWhite);
  EXPECT_EQ(thick.at(99, 200), kWhite);
  EXPECT_EQ(thick.at(125, 363), kWhite);  // the line icon inverted: its background white
  e2e::Image filled = snapshot(r, "filled");
  EXPECT_EQ(filled.at(420, 60), kRed);
  EXPECT_EQ(filled.at(400, 60), kWhite);  // the outline kept
  EXPECT_EQ(filled.at(380, 60), kBlack);  // outside untouched
  EXPECT_EQ(filled.at(20, 20), kRed);
  EXPECT_EQ(filled.at(177, 352), kWhite);  // the fill icon inverted while the tool runs
  e2e::Image ended = snapshot(r, "ended");
  EXPECT_EQ(ended.at(177, 352), kBlack);
  EXPECT_EQ(ended.at(77, 352), kBlack);  // and no other tool started
}

}  // namespace
