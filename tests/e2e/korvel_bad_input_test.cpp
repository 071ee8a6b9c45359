// What a peer or a damaged setup file may throw at korvel: floods of bells, binary junk,
// endless and truncated escape sequences, huge numbers. The terminal keeps going, stays
// responsive and quits normally.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

int count_lines(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(KorvelBadInput, JunkFromTheLineNeitherStopsNorBreaksTheTerminal) {
  std::string junk(5000, '\a');
  std::mt19937 rng(42);
  for (int i = 0; i < 100000; ++i) {
    char c = char(rng());
    if (c != 31) junk.push_back(c);  // PXL commands belong to the multimedia tests
  }
  junk += "\x1b[" + std::string(1000, '9') + "m";
  junk += "\x1b[99999;99999H\x1b[-5;-7H\x1b[99999A\x1b[99999D\x1b[32767;32767m\x1b[";
  junk += std::string(3000, '\0');
  junk += "\x1b[0m\x1b[2J\x1b[H" + std::string(3000, '\a') + "ALIVE";

  e2e::Peer peer;
  peer.on("ATV1E1Q0&C1&D2\r", junk);
  // RTS/CTS: the line holds bytes back while the ring buffer is nearly full.
  std::string dir = e2e::korvel_folder("korvel-junk", "COM2:9600,N,8,1,RB16384,CS");
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "until \"ALIVE\" 30\n"
                                     "snap alive\n"
                                     "type \"x\"\n",
                                     {{"PC_PACING", "off"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(r.read("alive.txt").rfind("ALIVE", 0), 0u);
  EXPECT_NE(r.read("alive.txt").find(e2e::kOnlineStatus), std::string::npos);
  // 8000 bells arrived in a burst; they merged instead of holding the terminal.
  EXPECT_LT(count_lines(r.read("sound.log"), "tone 800"), 40);
  EXPECT_EQ(peer.received(), "ATV1E1Q0&C1&D2\rx");
}

TEST(KorvelBadInput, DamagedSetupFilesStartWithDefaults) {
  std::mt19937 rng(3);
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary.push_back(char(rng()));
  struct Case {
    std::string name, file;
  } cases[] = {
      {"short", "COM2:2400,N,8,1,RB16384\r\n"},
      {"overlong", std::string(100000, 'M') + "\r\n" + std::string(70000, '\r')},
      {"binary", binary},
  };
  for (const Case& c : cases) {
    std::string dir = e2e::fresh_dir("korvel-damaged-" + c.name);
    {
      std::ofstream f(dir + "/KORVEL.SET", std::ios::binary);
      f << c.file;
    }
    e2e::Run r = e2e::run_korvel(dir,
                                 "wait 1\n"
                                 "snap started\n");
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.read("timeout.txt");
    EXPECT_NE(r.read("started.txt").find(e2e::kOfflineStatus), std::string::npos) << c.name;
  }
}

}  // namespace
