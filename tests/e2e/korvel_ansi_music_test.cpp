// ANSI music end to end: a far end sends a door game's tune in the middle of its text; with
// PC_ANSI_MUSIC=on the notes are heard (sound.log) and the tune never shows, without it the
// stream reads as ever.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

struct Heard {
  std::string screen;
  std::string sound;
};

Heard session(const std::string& name, const char* setting) {
  e2e::Peer peer;
  peer.on("go", "Door: \x1b[MFT200O3L8CEG\x0eyour move\r\n");
  std::string dir = e2e::korvel_folder(name);
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "type \"go\"\n"
                                     "until \"move\"\n"
                                     "wait 1\n"
                                     "snap door\n",
                                     {{"PC_ANSI_MUSIC", setting}});
  EXPECT_EQ(r.status, 0) << r.read("timeout.txt");
  return Heard{r.read("door.txt"), r.read("sound.log")};
}

int notes(const std::string& log) {
  std::istringstream in(log);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(" note ") != std::string::npos;
  return n;
}

TEST(KorvelAnsiMusic, TheTunePlaysWhenTurnedOnAndReadsAsEverWithout) {
  Heard on = session("korvel-ansi-music-on", "on");
  EXPECT_NE(on.screen.find("Door: your move"), std::string::npos) << on.screen;
  // O3 C (middle C), E and G at tempo 200 in eighths: 7/8 of 150 ms each.
  EXPECT_NE(on.sound.find("note 262 131\n"), std::string::npos) << on.sound;
  EXPECT_NE(on.sound.find("note 330 131\n"), std::string::npos) << on.sound;
  EXPECT_NE(on.sound.find("note 392 131\n"), std::string::npos) << on.sound;
  EXPECT_EQ(notes(on.sound), 3) << on.sound;

  Heard off = session("korvel-ansi-music-off", "off");
  EXPECT_EQ(notes(off.sound), 0) << off.sound;
  // Without the setting the M is an unlisted final: the sequence runs on to its limit.
  EXPECT_NE(off.screen.find("Door: 8CEG"), std::string::npos) << off.screen;
}

}  // namespace
