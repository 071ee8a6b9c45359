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
  std::string dir = e2e::fresh_dir("korvel-modem");
  e2e::write_korvel_settings(dir, "COM2:2400,N,8,1,RB16384", "555-0124", {"", "", "hello|"});
  std::ofstream(dir + "/phonebook.txt") << "555-0124 " << peer.address() << "\n";

  std::string script = std::string(e2e::kPastOpeningPictures) + e2e::kPastWelcomePages +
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
                       "wait 1\n"
                       "key Alt-Q\n"
                       "until \"Are you sure you wish to quit Korvel?\"\n"
                       "type \"y\\r\"\n";
  e2e::Run r = e2e::run_program("korvel", script, dir,
                                {{"PC_COM2", "modem"}, {"PC_PHONEBOOK", dir + "/phonebook.txt"}});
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
  for (int i = 0; i < 200 && !peer.hung_up(); ++i) usleep(10000);
  EXPECT_TRUE(peer.hung_up());
}

}  // namespace
