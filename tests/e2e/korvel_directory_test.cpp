// The dialing directory on ALT-L: a new list in a folder without a phonebook file starts
// with the service's numbers, an entry added for a far end on this machine is saved to
// PHONEBK.TXT and Enter dials it through the modem emulator; an existing file named by
// PC_PHONEBOOK keeps its comments and the lines it cannot read when entries change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

TEST(KorvelDirectory, AnEntryAddedToANewListDialsThroughTheModem) {
  e2e::Peer peer;
  peer.greet("HELLO FROM THE FAR END\r\n");
  peer.start();
  const std::string dir = e2e::korvel_folder("korvel-directory-add");
  const std::string steps =
      "until \"OK\"\n"
      "key Alt-L\n"
      "until \"Dialing directory\"\n"
      "snap new-list\n"
      "key a\n"
      "until \"Name:\"\n"
      "type \"Local \\x01test\\r\"\n"  // a control character is not taken
      "until \"Number:\"\n"
      "type \"555-7000\\r\"\n"
      "until \"Host:port:\"\n"
      "type \"127.0.0.1:" +
      std::to_string(peer.port()) +
      "\\r\"\n"
      "until \"Telnet\"\n"
      "type \"n\"\n"
      "until \"Speed\"\n"
      "type \"\\r\"\n"
      "until \"Saved in PHONEBK.TXT\"\n"
      "snap saved\n"
      "key Enter\n"
      "until \"HELLO FROM THE FAR END\" 20\n";
  e2e::Run r = e2e::run_korvel(dir, steps, {{"PC_COM2", "modem"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt") << r.err;
  EXPECT_TRUE(peer.connected());

  const std::string list = r.read("new-list.txt");
  EXPECT_NE(e2e::row(list, 4).find("Velmora 1200 bit/s"), std::string::npos) << list;
  EXPECT_NE(list.find("555-0177"), std::string::npos);
  EXPECT_NE(list.find("A new list"), std::string::npos);
  const std::string saved = r.read("saved.txt");
  EXPECT_NE(saved.find("Local test"), std::string::npos) << saved;

  const std::string file = e2e::read_file(dir + "/PHONEBK.TXT");
  const std::string builtin =
      "555-0124        127.0.0.1:6401 2400 # Velmora 2400 bit/s\n";  // one of the first lines
  EXPECT_NE(file.find(builtin), std::string::npos) << file;
  const std::string added = "555-7000 127.0.0.1:" + std::to_string(peer.port()) + " # Local test\n";
  ASSERT_GE(file.size(), added.size());
  EXPECT_EQ(file.substr(file.size() - added.size()), added);
}

TEST(KorvelDirectory, ChangesKeepTheLinesOfTheFileTheyDoNotTouch) {
  const std::string dir = e2e::korvel_folder("korvel-directory-change");
  const std::string book = dir + "/my phonebook.txt";
  {
    std::ofstream(book, std::ios::binary)
        << "# my systems\n555-2000 bbs.example.org telnet\nnot a line\n"
           "555-3000 other.example.org:2323 9600\n";
  }
  const std::string steps =
      "key Alt-L\n"
      "until \"1 line of the file not understood, kept as they are\"\n"
      "key a\n"  // a number already in the list is refused
      "until \"Name:\"\n"
      "type \"Twice\\r555 3000\\rhost\\rn\\r\"\n"
      "until \"is in the list already\"\n"
      "key Esc\n"
      "key Down\n"
      "key c\n"
      "until \"Name:\"\n"
      "type \"The other one\\r\\r\"\n"
      "until \"Host:port: other.example.org:2323\"\n"
      "type \"\\ry\"\n"
      "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
      "type \"2400\\r\"\n"
      "until \"Saved in\"\n"
      "key Up\n"
      "key d\n"
      "until \"Delete 555-2000? (Y/N)\"\n"
      "type \"y\"\n"
      "until \"Deleted\"\n"
      "snap after\n"
      "key Esc\n";
  // No modem on any port: the modem would refuse a file with a line it cannot read.
  e2e::Run r = e2e::run_korvel(
      dir, steps,
      {{"PC_PHONEBOOK", book}, {"PC_COM1", "none"}, {"PC_COM3", "none"}, {"PC_COM4", "none"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt") << r.err;
  EXPECT_EQ(e2e::read_file(book),
            "# my systems\nnot a line\n"
            "555-3000 other.example.org:2323 telnet 2400 # The other one\n");
}

}  // namespace
