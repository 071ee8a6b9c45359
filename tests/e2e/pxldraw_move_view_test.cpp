// pxldraw end to end: UNDO, NEW and the notes of the one-shot cells; MOVE dragging the last
// command with its box; VIEW replaying the picture on the 640x350 screen with its waits and
// tones in order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.h"
#include "pxldraw_e2e.h"

namespace {

using namespace e2e::pxldraw;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string pxl(std::initializer_list<const char*> bodies) {
  std::string out;
  for (const char* b : bodies) out += std::string("\x1f") + b + "\r\n";
  return out;
}

std::string load(const std::string& name) {
  return cell_then(kLoadCell, "until \"File to load\"\n") + "type \"" + name + "\\r\"\nwait 0.2\n";
}

std::string save(const std::string& name) {
  return cell_then(kSaveCell, "until \"File to save as\"\n") + "type \"" + name +
         "\\r\"\nwait 0.2\n";
}

TEST(PxldrawCommands, UndoNewAndTheNotesOfTheOneShotCells) {
  const std::string dir = e2e::fresh_dir("pxldraw-undo");
  std::ofstream(dir + "/TWO.PXL", std::ios::binary) << pxl({"C14 320,175 100", "S440 18"});
  std::string s = kPastStartUp + load("two");
  s += cell_then(kUndoCell, "until \"Sound command removed.\"\n") + mouse(600, 300) +
       "snap after_sound\n";
  s += cell(kUndoCell) + mouse(600, 300) + "snap after_circle\n";
  s += cell_then(kUndoCell, "until \"Array buffer empty!\"\n");
  s += cell_then(kNewCell, "until \"Array buffer empty!\"\n");
  s += cell_then(kArcCell, "until \"Arc command not yet implemented.\"\n");
  s += cell_then(kFuture1Cell, "until \"Future expansion #1\"\n");
  s += cell_then(kFuture2Cell, "until \"Future expansion #2\"\n");
  s += cell_then(kMoveCell, "until \"Array buffer empty!\"\n");
  // A click on a cell's outline column does nothing; the empty picture exits unasked.
  s += click(125, 362) + cell(kExitCell);
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("after_sound.png"), png));
  EXPECT_EQ(png.at(420, 175), 0xFFFF55u);  // the picture is unchanged
  ASSERT_TRUE(e2e::decode_png(r.read("after_circle.png"), png));
  EXPECT_EQ(png.at(420, 175), 0u);
  EXPECT_EQ(r.read("text.log").find("File is not saved"), std::string::npos);
}

TEST(PxldrawCommands, AFullBufferTakesNoMoreShapes) {
  const std::string dir = e2e::fresh_dir("pxldraw-full");
  std::string many;
  for (int i = 0; i < 3999; ++i) many += "\x1fP1 1,1\r\n";
  std::ofstream(dir + "/MANY.PXL", std::ios::binary) << many;
  std::string s = kPastStartUp + load("many");
  // A thick line stores its first line and is refused the second.
  s += cell(kLineCell) + cell(kLineCell) + "wait 2.5\n" + click(100, 100) +
       press_then(300, 100, "until \"WARNING : Array buffer full!  Press any key...\"\n") +
       "key Space\nwait 0.1\n";
  // The next thick line is refused both its lines, each with the alert.
  s += click(100, 200) + press_then(300, 200, "until \"Array buffer full!\"\n") +
       "key Space\nwait 0.1\nkey Space\nwait 0.1\n";
  s += mouse(600, 300) + "snap full\n" + save("full") + cell(kExitCell);
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(file_text(dir + "/FULL.PXL"), many + pxl({"L15 100,100 300,100"}));
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("full.png"), png));
  EXPECT_EQ(png.at(200, 100), 0xFFFFFFu);
  EXPECT_EQ(png.at(200, 99), 0u);  // the refused line is not drawn
  EXPECT_EQ(png.at(200, 200), 0u);
  const std::string log = r.read("text.log");
  size_t alerts = 0;
  for (size_t at = log.find("Array buffer full!"); at != std::string::npos;
       at = log.find("Array buffer full!", at + 1))
    ++alerts;
  EXPECT_EQ(alerts, 3u);
}

TEST(PxldrawCommands, MoveDragsTheLastCommandAndRefusesSounds) {
  const std::string dir = e2e::fresh_dir("pxldraw-move");
  std::string s = kPastStartUp;
  s += cell(kEllipseCell) + click(100, 50) + click(140, 70);
  s += cell(kMoveCell) + mouse(300, 200) + "snap dragging\n" + click(300, 200);
  s += save("one");
  // Dragged below the drawing area, the pointer stays on row 349 and the box is cut there.
  s += cell(kMoveCell) + mouse(300, 420) + "snap bottom\n" + click(300, 420);
  s += save("two");
  s += cell(kSoundCell) + "type \"440\\r18\\r\"\nwait 2.5\n";
  s += cell_then(kMoveCell, "until \"ERROR : Can not move a sound command!  Press any key...\"\n") +
       "key Space\nwait 0.1\n";
  s += cell(kExitCell) + "key q\n";
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  EXPECT_EQ(file_text(dir + "/ONE.PXL"), pxl({"E15 300,200 40 0.500"}));
  EXPECT_EQ(file_text(dir + "/TWO.PXL"), pxl({"E15 300,349 40 0.500"}));

  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("dragging.png"), png));
  EXPECT_EQ(png.at(140, 50), 0u);          // the ellipse has gone from its old place
  EXPECT_EQ(png.at(270, 180), 0xFFFFFFu);  // the box's top edge (260..340, 180..220)
  EXPECT_EQ(png.at(260, 210), 0xFFFFFFu);  // its left edge
  EXPECT_EQ(png.at(280, 190), 0xFFFFFFu);  // on a diagonal
  EXPECT_EQ(png.at(290, 190), 0u);
  ASSERT_TRUE(e2e::decode_png(r.read("bottom.png"), png));
  EXPECT_EQ(png.at(270, 329), 0xFFFFFFu);  // the top edge at 349 - 20
  EXPECT_EQ(png.at(270, 350), 0xFFFFFFu);  // the separator, not xored by the box
  EXPECT_EQ(png.at(270, 351), 0u);
}

TEST(PxldrawCommands, ViewReplaysWaitsAndTonesInOrderThenFlashes) {
  const std::string dir = e2e::fresh_dir("pxldraw-view");
  std::ofstream(dir + "/SHOW.PXL", std::ios::binary)
      << pxl({"C14 100,100 50", "W", "C12 300,100 50", "S440 18"});
  std::string s = kPastStartUp + load("show");
  s += cell_then(kViewCell, "wait 0.5\nsnap first\nwait 1.0\nsnap second\n") +
       "wait 2\nsnap waiting\nkey q\n";
  e2e::Run r = run_pxldraw(s, dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  e2e::Image first, second;
  ASSERT_TRUE(e2e::decode_png(r.read("first.png"), first));
  ASSERT_TRUE(e2e::decode_png(r.read("second.png"), second));
  ASSERT_EQ(first.height, 350);
  EXPECT_EQ(first.at(150, 100), 0xFFFF55u);
  EXPECT_EQ(first.at(350, 100), 0u);  // the second circle comes a second later
  EXPECT_EQ(second.at(350, 100), 0xFF5555u);
  // The circles have the 640x350 screen's own aspect: 50 x 0.7292 = 36 rows high.
  EXPECT_EQ(second.at(100, 64), 0xFFFF55u);

  // The tone sounds for 18 x 54 ms after the second circle; then the flash and the wait.
  std::istringstream log(r.read("sound.log"));
  double at = 0, freq = 0, ms = 0;
  std::string kind;
  ASSERT_TRUE(log >> at >> kind >> freq >> ms) << r.read("sound.log");
  EXPECT_EQ(freq, 440);
  EXPECT_NEAR(ms, 972, 2);
  e2e::Image waiting;
  ASSERT_TRUE(e2e::decode_png(r.read("waiting.png"), waiting));
  EXPECT_EQ(waiting.at(350, 100), 0xFF5555u);  // the first page shows again after the flash
  // The "q" that ended the view also ends the editor.
  EXPECT_EQ(r.read("final.txt").rfind("PXLDraw version 1.10", 0), 0u);
}

}  // namespace
