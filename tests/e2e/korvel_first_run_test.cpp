// korvel on a fresh machine: first-time setup asks its three questions (again after a bad
// answer), writes KORVEL.SET and KORVEL.DLS, shows the welcome pages, and then shows what
// the far end sends and sends what the user types.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

// Overlapping matches count too, since the search resumes one character after the last match
// began.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The peer's rule is set before start(), because on() takes no lock while the serving thread reads
// the rules. The reply goes out only once the modem initialisation string has arrived, so seeing
// "placed" on the screen also shows that the string was sent.
TEST(KorvelFirstRun, SetupWritesTheFilesAndTheLineWorks) {
  e2e::Peer peer;
  peer.on("ATV1E1Q0&C1&D2\r", "\x1b[2J\x1b[1;31mRED\x1b[0m and grey\r\n\x1b[5;10Hplaced");
  peer.start();
  std::string dir = e2e::fresh_dir("korvel-first-run");
  // Each refused answer brings its question up once more: port 5 before 2 makes two, "2400 " and
  // "12E2" before 2400 make three, area code 61 before 212 makes two. The pause before the
  // snapshot lets the repeated area code question appear before the good answer goes in.
  std::string script = std::string(e2e::kPastOpeningPictures) +
                       "until \"Is your modem on communications port 1, 2, 3 or 4?\"\n"
                       "type \"5\\r\"\n"
                       "type \"2\\r\"\n"
                       "until \"Is your modem speed 1200, 2400 or 9600 baud?\"\n"
                       "type \"2400 \\r\"\n"
                       "type \"12E2\\r\"\n"
                       "type \"2400\\r\"\n"
                       "until \"What is your telephone area code?\"\n"
                       "type \"61\\r\"\n"
                       "wait 0.5\n"
                       "snap questions\n"
                       "type \"212\\r\"\n"
                       "until \"AND NOW A MESSAGE FROM OUR SPONSOR...\"\n"
                       "key Space\n"
                       "until \"new member\"\n"
                       "key Space\n"
                       "until \">>> Press any key to start <<<\"\n"
                       "snap program_page\n"
                       "key Space\n"
                       "until \"placed\"\n"
                       "snap online\n"
                       "type \"hi\"\n"
                       "wait 0.5\n" +
                       e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program("korvel", script, dir, {{"PC_COM2", "tcp:" + peer.address()}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");

  std::string questions = r.read("questions.txt");
  EXPECT_EQ(count(questions, "Is your modem on communications port"), 2);
  EXPECT_EQ(count(questions, "Is your modem speed"), 3);
  EXPECT_EQ(count(questions, "What is your telephone area code?"), 2);

  std::string set = e2e::read_file(dir + "/KORVEL.SET");
  // Searching backwards from position 0 can only match at the very start, so this checks the head
  // of the file. The answers 2 and 2400 come back as COM2:2400.
  EXPECT_EQ(set.rfind("COM2:2400,N,8,1,RB16384\r\n1-617-555-0124\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n"
                      "Macro for F1\r\n",
                      0),
            0u);
  // Four lines for port, dial number and file names, twelve macros, three blank lines, then
  // number, modem string and a last blank line: 4 + 12 + 3 + 3 = 22.
  EXPECT_EQ(count(set, "\r\n"), 22);
  EXPECT_NE(set.find("Macro for F12\r\n\r\n\r\n\r\n555-0124\r\nATV1E1Q0&C1&D2\r\n\r\n"),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/KORVEL.SET").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the PC Pursuit password
  EXPECT_EQ(e2e::read_file(dir + "/KORVEL.DLS"), std::string(64, ' '));

  std::string page = r.read("program_page.txt");
  EXPECT_NE(page.find("KORVEL Version 2.05H"), std::string::npos);
  EXPECT_NE(page.find(">>> Press the SHIFT key and the F1 key to dial Velmora directly <<<"),
            std::string::npos);

  std::string online = r.read("online.txt");
  std::istringstream rows(online);
  std::string row1, row;
  std::getline(rows, row1);
  EXPECT_EQ(row1.substr(0, 16), "RED and grey    ");
  for (int i = 2; i <= 5; ++i) std::getline(rows, row);
  // The loop leaves row 5 in `row`. ESC[5;10H starts the text in column 10, hence nine blanks
  // before it.
  EXPECT_EQ(row.substr(0, 16), "         placed ");
  EXPECT_NE(online.find("ALT Q - quit   ALT H - help   ALT S - snapshot   ALT C - capture"),
            std::string::npos);
  EXPECT_NE(online.find("Capture OFF"), std::string::npos);

  // The whole record is compared, so neither the setup answers nor the quit dialogue may reach the
  // line.
  EXPECT_EQ(peer.received(), "ATV1E1Q0&C1&D2\rhi");
}

}  // namespace
