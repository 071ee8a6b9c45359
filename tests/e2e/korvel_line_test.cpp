// korvel on a tcp: line with far ends that do what services do: greet the moment they accept,
// and pour text as fast as the line takes it. Nothing may be lost or stop on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

// Lines of ten bytes, each the eight-digit offset of its own first byte, CR LF.
std::string numbered_lines(size_t total) {
  std::string s;
  s.reserve(total);
  char line[16];
  for (size_t off = 0; off < total; off += 10) {
    std::snprintf(line, sizeof line, "%08zu\r\n", off);
    s += line;
  }
  return s;
}

// The greeting waits on the line until the terminal opens its port, and arrives whole.
TEST(KorvelLine, GreetingOnAcceptKeepsItsFirstCharacter) {
  e2e::Peer peer;
  peer.greet("Hello from the far end\r\n");
  std::string dir = e2e::korvel_folder("korvel-line-greeting");
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "until \"far end\"\n"
                                     "snap greeted\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(e2e::rows(r.read("greeted.txt")).at(0).substr(0, 22), "Hello from the far end");
}

// Pictures' waits hold the terminal while the far end goes on at 115200 bit/s, with no
// handshake in the port specification and the smallest buffer: every line still arrives,
// and no loss is reported.
TEST(KorvelLine, WaitsFromTheLineHoldTheSenderInsteadOfLosingText) {
  std::string lines = numbered_lines(230);
  e2e::Peer peer;
  peer.on("go", "\x1fW\r\n" + lines.substr(0, 120) + "\x1fW\r\n" + lines.substr(120));
  std::string dir = e2e::korvel_folder("korvel-line-holds", "COM2:115200,N,8,1,RB128");
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "type \"go\"\n"
                                     "until \"00000220\"\n"
                                     "snap held\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string held = r.read("held.txt");
  std::vector<std::string> screen = e2e::rows(held);
  ASSERT_GE(screen.size(), 25u);
  for (int i = 0; i < 23; ++i) {
    char want[16];
    std::snprintf(want, sizeof want, "%08d", 10 * i);
    EXPECT_EQ(screen[size_t(i)].substr(0, 8), want) << "row " << i + 1;
  }
  EXPECT_EQ(held.find("overflow"), std::string::npos);
}

// Eight megabytes as fast as the line takes them (no pacing): the stream never stops, and
// the last rows on the screen are the last lines sent, one after the other.
TEST(KorvelLine, FloodWithoutPacingArrivesToTheLastLine) {
  constexpr size_t kTotal = 8'000'000;
  e2e::Peer peer;
  peer.on("go", numbered_lines(kTotal));
  std::string dir = e2e::korvel_folder("korvel-line-flood", "COM2:115200,N,8,1,RB16384");
  e2e::Run r = e2e::run_against_peer(peer, dir,
                                     "type \"go\"\n"
                                     "until \"07999990\" 120\n"
                                     "snap end\n",
                                     {{"PC_PACING", "off"}}, 300);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::vector<std::string> screen = e2e::rows(r.read("end.txt"));
  ASSERT_GE(screen.size(), 24u);
  // Rows 1 to 23 hold the last 23 lines in order; the cursor waits on row 24.
  for (int i = 0; i < 23; ++i) {
    char want[16];
    std::snprintf(want, sizeof want, "%08zu", kTotal - 10 * size_t(23 - i));
    EXPECT_EQ(screen[size_t(i)].substr(0, 8), want) << "row " << i + 1;
  }
}

}  // namespace
