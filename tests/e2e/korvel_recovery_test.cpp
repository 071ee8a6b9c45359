// Port recovery end to end: a port whose sends time out is closed and the next port is
// tried; the run goes on there.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

TEST(KorvelRecovery, TimedOutPortMovesToTheNextPort) {
  e2e::Peer peer;
  peer.on("ATV1E1Q0&C1&D2\r", "THIRD PORT\r\n");
  peer.start();
  // Hardware handshake on a line that never connects: CTS stays low and sends time out.
  std::string dir = e2e::korvel_folder("korvel-recovery", "COM2:2400,N,8,1,RB16384,CS");
  std::string script = std::string(e2e::kPastOpeningPictures) +
                       "until \"Trying port 3\" 20\n"
                       "snap recovery\n" +
                       e2e::kPastWelcomePages + "until \"THIRD PORT\"\n" + e2e::kQuitKorvel;
  e2e::Run r =
      e2e::run_program("korvel", script, dir,
                       {{"PC_COM2", "tcp:127.0.0.1:1"}, {"PC_COM3", "tcp:" + peer.address()}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string rec = r.read("recovery.txt");
  EXPECT_NE(rec.find("Error number 24"), std::string::npos);
  EXPECT_NE(rec.find("Error device COM2"), std::string::npos);
  EXPECT_NE(rec.find("I/O Port not responding - configured as COM2:2400,N,8,1,RB16384,CS"),
            std::string::npos);
  EXPECT_EQ(peer.received(), "ATV1E1Q0&C1&D2\r");
  // The new port digit is used for this run only.
  EXPECT_EQ(e2e::read_file(dir + "/KORVEL.SET").rfind("COM2:", 0), 0u);
}

}  // namespace
