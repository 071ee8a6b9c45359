// korvel's pictures end to end: a far end sends a PXL circle in the middle of talk-line
// text, the circle appears on the graphics screen with the following text after it, End
// redraws it and Ctrl-End clears it; the opening pictures are skipped on an EGA display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kBlack = 0x000000;

TEST(KorvelPxl, RoadOfAPictureInTheMiddleOfTalkLineText) {
  e2e::Peer peer;
  peer.on("go",
          "Anna: hello there\r\n"
          "\x1f"
          "C14 320,175 100\r\n"
          "Anna: see my circle?\r\n"
          "\x1f"
          "S440,18*"
          "\x1f"
          "D12 10 20*in red\r\n");
  std::string dir = e2e::korvel_folder("korvel-pxl-road");
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "type \"go\"\n"
                                     "until \"in red\"\n"
                                     "snap picture\n"
                                     "key Ctrl-End\n"
                                     "wait 0.5\n"
                                     "snap cleared\n"
                                     "key End\n"
                                     "wait 0.5\n"
                                     "snap redrawn\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  std::string picture = r.read("picture.txt");
  EXPECT_EQ(e2e::row(picture, 1).substr(0, 20), "Anna: see my circle?");
  EXPECT_EQ(e2e::row(picture, 10).substr(19, 6), "in red");
  EXPECT_EQ(picture.find("hello there"), std::string::npos);  // cleared with the screen
  EXPECT_EQ(picture.find("C14"), std::string::npos);          // commands never show
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("picture.png"), png));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 350);
  EXPECT_EQ(png.at(420, 175), kYellow);
  EXPECT_EQ(png.at(220, 175), kYellow);
  EXPECT_EQ(png.at(320, 175), kBlack);
  EXPECT_NE(r.read("sound.log").find("tone 440 989"), std::string::npos);

  // Ctrl-End: back to the text screen, which shows the text received on the graphics
  // screen; End then finds the picture list empty and only clears the screen.
  e2e::Image cleared;
  ASSERT_TRUE(e2e::decode_png(r.read("cleared.png"), cleared));
  EXPECT_EQ(cleared.width, 720);  // the 25-row text screen
  EXPECT_EQ(e2e::row(r.read("cleared.txt"), 1).substr(0, 20), "Anna: see my circle?");
  e2e::Image redrawn;
  ASSERT_TRUE(e2e::decode_png(r.read("redrawn.png"), redrawn));
  EXPECT_EQ(redrawn.width, 720);
  EXPECT_EQ(r.read("redrawn.txt").find("see my circle"), std::string::npos);
}

TEST(KorvelPxl, EndRedrawsWhatTheServiceDrew) {
  e2e::Peer peer;
  peer.on("go",
          "\x1f"
          "C14 320,175 100*\x1f"
          "F2 320,175 14*\x1fX*back to text\r\n");
  std::string dir = e2e::korvel_folder("korvel-pxl-redraw");
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "type \"go\"\n"
                                     "until \"back to text\"\n"
                                     "snap text\n"
                                     "key End\n"
                                     "wait 0.5\n"
                                     "snap redrawn\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("redrawn.png"), png));
  ASSERT_EQ(png.height, 350);
  EXPECT_EQ(png.at(420, 175), kYellow);
  EXPECT_EQ(png.at(320, 175), 0x00AA00u);  // filled green
}

// KORO1.PXL, the example picture beside the program, sent by a far end as it stands (CR LF
// line ends): drawn without an error, with its title on the top row and its caption on the
// row above the status line, nothing scrolled away.
TEST(KorvelPxl, ExamplePictureArrivesWholeFromTheLine) {
  std::string koro1 = e2e::read_file(e2e::bin("KORO1.PXL"));
  ASSERT_FALSE(koro1.empty());
  e2e::Peer peer;
  peer.on("go", koro1);
  std::string dir = e2e::korvel_folder("korvel-pxl-koro1", e2e::kCom2At9600);
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "type \"go\"\n"
                                     "until \"every command: A C D E F L M P R S T V W X\" 40\n"
                                     "wait 1\n"
                                     "snap picture\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string picture = r.read("picture.txt");
  EXPECT_EQ(e2e::row(picture, 1).substr(20, 33), "Welcome to the harbour of Velmora");
  EXPECT_EQ(e2e::row(picture, 24).substr(2, 35), "KORO1.PXL draws with every command:");
  EXPECT_EQ(r.read("sound.log").find("tone 100 549"), std::string::npos);  // no error report
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("picture.png"), png));
  ASSERT_EQ(png.height, 350);
  EXPECT_EQ(png.at(110, 140), kYellow);  // the moon, where it was drawn
  EXPECT_EQ(png.at(320, 20), kBlack);    // the band of the title row above the sky
}

TEST(KorvelPxl, OpeningPicturesAreSkippedWithoutA640x480Screen) {
  std::string dir = e2e::korvel_folder("korvel-pxl-ega");
  // No key for the pictures: the welcome pages come at once.
  std::string script = std::string(e2e::kPastWelcomePages) + e2e::kQuitKorvel;
  e2e::Run r =
      e2e::run_program("korvel", script, dir, {{"PC_ADAPTER", "ega"}, {"PC_COM2", "none"}});
  EXPECT_EQ(r.status, 0) << r.read("timeout.txt");
}

}  // namespace
