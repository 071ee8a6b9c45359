// A picture drawn in pxldraw and saved in Korvel format shows in korvel exactly as pxldraw's
// VIEW shows it: the saved file, sent by a far end, is compared pixel by pixel with the view.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"
#include "pxldraw_e2e.h"

namespace {

using namespace e2e::pxldraw;

TEST(PxldrawKorvel, SavedPictureShowsInKorvelAsInTheView) {
  const std::string dir = e2e::fresh_dir("pxldraw-korvel");
  std::string s = kPastStartUp;
  s += colour(14) + cell(kCircleCell) + click(320, 175) + click(420, 175);
  s += colour(2) + cell(kEllipseCell) + click(150, 120) + click(190, 133);
  s += cell(kEllipseCell) + click(500, 100) + click(507, 160);
  s += colour(12) + cell(kRectangleCell) + click(40, 200) + click(200, 300);
  s += colour(11) + cell(kTriangleCell) + click(450, 200) + click(600, 230) + click(520, 310);
  s += colour(9) + cell(kLineCell) + click(0, 0) + click(639, 321);
  s += cell(kLineCell) + click(300, 20) + click(360, 60);
  s += colour(12, "right") + colour(5) + cell(kFillCell) + click(100, 250);
  s += cell(kPixelCell) + click(10, 300);
  s += cell_then(kSaveCell, "until \"File to save as\"\n") + "type \"pic\\r\"\nwait 0.2\n";
  s += cell_then(kViewCell, "wait 1\nsnap view\n") + "key q\n";
  e2e::Run drawn = run_pxldraw(s, dir);
  ASSERT_EQ(drawn.status, 0) << drawn.read("timeout.txt");
  const std::string picture = e2e::read_file(dir + "/PIC.PXL");
  ASSERT_NE(picture.find("\x1f"
                         "E2 150,120 40 0.325\r\n"),
            std::string::npos)
      << picture;

  e2e::Peer peer;
  peer.on("go", picture +
                    "\x1f"
                    "D15 24,1*shown");
  e2e::Run shown =
      e2e::run_against_peer(peer, e2e::korvel_folder("pxldraw-korvel-terminal", e2e::kCom2At9600),
                            "type \"go\"\nuntil \"shown\" 20\nwait 0.5\nsnap picture\n");
  ASSERT_EQ(shown.status, 0) << shown.read("timeout.txt");

  e2e::Image view, korvel;
  ASSERT_TRUE(e2e::decode_png(drawn.read("view.png"), view));
  ASSERT_TRUE(e2e::decode_png(shown.read("picture.png"), korvel));
  ASSERT_EQ(view.height, 350);
  ASSERT_EQ(korvel.height, 350);
  // Everything above the two bottom text rows, where korvel writes the following text.
  int differ = 0;
  for (int y = 0; y < 23 * 14; ++y)
    for (int x = 0; x < 640; ++x)
      if (view.at(x, y) != korvel.at(x, y)) ++differ;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(view.at(420, 175), 0xFFFF55u);
}

}  // namespace
