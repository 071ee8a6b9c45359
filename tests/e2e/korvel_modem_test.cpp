// korvel through the modem emulator: Shift-F1 dials, the status line follows the carrier,
// menu keys, macros and cursor keys send their codes, and quitting hangs the modem up.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

TEST(KorvelModem, DialsTheServiceSendsKeysAndHangsUpOnQuit) {
  e2e::Peer peer;
  peer.greet("Welcome to the test service\r\n");
  peer.start();
  std::string dir = e2e::korvel_folder("korvel-modem", e2e::kCom2At2400, {"", "", "hello|"});

  e2e::Run r = e2e::run_dialling(dir, "555-0124 " + peer.address() + "\n",
                                 "until \"OK\"\n"
                                 "snap offline\n"
                                 "key Shift-F1\n"
                                 "until \"Welcome to the test service\" 20\n"
                                 "wait 0.5\n"
                                 "snap online\n"
                                 "key Shift-F8\n"
                                 "key F3\n"
                                 "key Up\n"
                                 "key Del\n"
                                 "key Alt-K\n"
                                 "type \"a\"\n"
                                 "wait 1\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  std::string offline = r.read("offline.txt");
  EXPECT_NE(offline.find("ATV1E1Q0&C1&D2"), std::string::npos);  // the modem's echo
  EXPECT_NE(offline.find(e2e::kOfflineStatus), std::string::npos);
  std::string online = r.read("online.txt");
  EXPECT_NE(online.find("ATDT555-0124"), std::string::npos);
  EXPECT_NE(online.find("CONNECT"), std::string::npos);
  EXPECT_NE(online.find(e2e::kOnlineStatus), std::string::npos);
  EXPECT_EQ(online.find(e2e::kOfflineStatus), std::string::npos);

  // Shift-F8: the Talk Lines menu; F3: the macro with "|" as CR; Up, Del, an unknown ALT
  // key (a bell) and a typed letter.
  EXPECT_EQ(peer.received(), std::string(10, '\x1b') +
                                 "Thello\r\x0b\x7f\x07"
                                 "a");
  EXPECT_TRUE(peer.wait_hung_up(2.0));
}

// The far end hangs up: the modem reports NO CARRIER and the status line goes back to the
// offline text, with a beep for the carrier that came and one for the carrier that went.
TEST(KorvelModem, StatusLineGoesOfflineWhenTheFarEndHangsUp) {
  e2e::Peer peer;
  peer.greet("Welcome to the test service\r\n");
  peer.on("bye", "Goodbye\r\n");
  peer.hang_up_after_last_rule();
  peer.start();
  std::string dir = e2e::korvel_folder("korvel-hang-up");
  e2e::Run r = e2e::run_dialling(dir, "555-0124 " + peer.address() + "\n",
                                 "until \"OK\"\n"
                                 "key Shift-F1\n"
                                 "until \"Welcome to the test service\" 20\n"
                                 "type \"bye\"\n"
                                 "until \"NO CARRIER\" 20\n"
                                 "wait 1\n"
                                 "snap gone\n");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string gone = r.read("gone.txt");
  EXPECT_NE(gone.find("Goodbye"), std::string::npos);
  EXPECT_NE(gone.find(e2e::kOfflineStatus), std::string::npos) << gone;
  EXPECT_EQ(gone.find(e2e::kOnlineStatus), std::string::npos);
  std::string sounds = r.read("sound.log");
  int beeps = 0;
  for (size_t p = sounds.find("tone 800"); p != std::string::npos;
       p = sounds.find("tone 800", p + 1))
    ++beeps;
  EXPECT_EQ(beeps, 2) << sounds;
}

}  // namespace
