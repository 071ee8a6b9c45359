// What may hold korvel's screen and keyboard: a far end flooding tones never keeps a key
// waiting, and the opening picture shows its prompt for the first round only.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

// 2000 tones of 5.4 seconds each: played out they would hold the terminal for three hours.
// The key comes while the terminal works through the many tones that arrived during the
// first one; while ALT-Q waits every tone ends at once, and the question comes within two
// seconds.
TEST(KorvelHolds, FloodOfTonesNeverKeepsAKeyWaiting) {
  std::string flood;
  for (int i = 0; i < 2000; ++i) flood += "\x1fS37 99\r\n";
  e2e::Peer peer;
  peer.on("go", flood);
  peer.start();
  std::string dir = e2e::korvel_folder("korvel-holds-tones");
  std::string script = std::string(e2e::kPastOpeningPictures) + e2e::kPastWelcomePages +
                       "type \"go\"\n"
                       "wait 8\n"
                       "key Alt-Q\n"
                       "until \"Are you sure you wish to quit Korvel?\" 2\n"
                       "type \"y\\r\"\n";
  e2e::Run r = e2e::run_program("korvel", script, dir, {{"PC_COM2", "tcp:" + peer.address()}}, 40);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // The far end's tones did sound until the key came.
  EXPECT_NE(r.read("sound.log").find("tone 37 "), std::string::npos);
}

TEST(KorvelHolds, OpeningPromptIsShownForTheFirstRoundOnly) {
  std::string dir = e2e::korvel_folder("korvel-holds-opening");
  // One round of the rising circles lasts about 4.6 seconds, then a pause of two.
  std::string script =
      "until \"Press any key to stop\"\n"
      "wait 8\n"
      "snap second_round\n"
      "key Esc\n"
      "wait 0.3\n"
      "key Esc\n"
      "wait 0.3\n" +
      std::string(e2e::kPastWelcomePages) + e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program("korvel", script, dir, {{"PC_COM2", "none"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string second = r.read("second_round.txt");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.find("Press any key to stop"), std::string::npos);
}

}  // namespace
