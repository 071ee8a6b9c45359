// korvel as a new user meets it: first-time setup in the service's own area, Shift-F1
// through the modem emulator to the demo service, its welcome screen, joining as a new
// member as the information pages describe it, and quitting.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

TEST(KorvelService, FirstStartDialsTheDemoService) {
  e2e::Velmora service;
  ASSERT_TRUE(service.running()) << service.error;
  std::string dir = e2e::fresh_dir("korvel-service");
  std::ofstream(dir + "/phonebook.txt") << "555-0124 " << service.address() << "\n";
  std::string script = std::string(e2e::kPastOpeningPictures) +
                       "until \"Is your modem on communications port\"\n"
                       "type \"2\\r\"\n"
                       "until \"modem speed\"\n"
                       "type \"2400\\r\"\n"
                       "until \"area code\"\n"
                       "type \"617\\r\"\n" +
                       e2e::kPastWelcomePages +
                       "until \"OK\"\n"
                       "key Shift-F1\n"
                       "until \"Welcome to the Velmora online service\" 20\n"
                       "snap online\n" +
                       e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program("korvel", script, dir,
                                {{"PC_COM2", "modem"}, {"PC_PHONEBOOK", dir + "/phonebook.txt"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_NE(e2e::read_file(dir + "/KORVEL.SET").find("\r\n555-0124\r\n"), std::string::npos);
  std::string online = r.read("online.txt");
  EXPECT_NE(online.find(e2e::kOnlineStatus), std::string::npos);
}

// The information pages tell a new member to type NEW at the first prompt and choose a
// password: that is what the service asks. The password shows as stars only.
TEST(KorvelService, ANewMemberJoinsAndSignsInAgain) {
  e2e::Velmora service;
  ASSERT_TRUE(service.running()) << service.error;
  std::string dir = e2e::korvel_folder("korvel-service-join");
  const std::string phonebook = "555-0124 " + service.address() + "\n";
  auto session = [](const std::string& sign_in) {
    return "until \"OK\"\n"
           "key Shift-F1\n"
           "until \"Member name (or NEW)\" 20\n" +
           sign_in +
           "until \"Choose a letter\" 20\n"
           "snap menu\n"
           "key Shift-F10\n"
           "until \"Thank you for calling Velmora\" 20\n";
  };
  const std::string join =
      "type \"NEW\\r\"\n"
      "until \"New member name\"\n"
      "type \"Wren Ashby\\r\"\n"
      "until \"New password\"\n"
      "type \"lantern-77\\r\"\n"
      "until \"same password again\"\n"
      "type \"lantern-77\\r\"\n";
  e2e::Run r = e2e::run_dialling(dir, phonebook, session(join));
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string menu = r.read("menu.txt");
  EXPECT_NE(menu.find("Welcome to Velmora, Wren Ashby!"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Member Wren Ashby"), std::string::npos) << menu;

  const std::string again =
      "type \"wren ashby\\r\"\n"
      "until \"Password:\"\n"
      "type \"lantern-77\\r\"\n"
      "until \"**********\"\n"
      "snap password\n";
  r = e2e::run_dialling(dir, phonebook, session(again));
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_EQ(r.read("password.txt").find("lantern"), std::string::npos);
  EXPECT_NE(r.read("menu.txt").find("Member Wren Ashby"), std::string::npos);
}

}  // namespace
