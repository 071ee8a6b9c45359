// korvel's keyboard commands end to end: the macro editor (saved to KORVEL.SET), macros,
// the local edit line, the screen-size and multimedia toggles, the scroll-back pages and
// the DOS shell.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

TEST(KorvelKeys, MacroEditorEditLineAndToggles) {
  e2e::Peer peer;
  peer.on("ATV1E1Q0&C1&D2\r", "READY\r\n");
  std::string dir = e2e::korvel_folder("korvel-keys");
  e2e::Run r = e2e::run_against_peer(peer, dir, R"(until "READY"
key Alt-M
until "Macro # to edit?"
type "13\r"
type "3\r"
until "Macro (Use | for ENTER and ~ for ESCAPE) :"
type "hello|\r"
until " 3. hello|"
type "\r"
until "READY"
key F3
key Alt-E
type "Q\r"
type "ab\r"
type "zz\x15"
type "typed"
wait 0.3
snap edit_line
key Esc
key Alt-=
until ">>> Screen size set to 43 lines <<<"
snap rows43
key Alt-O
until ">>> PXL Multi-Media Graphics ON / Sound OFF <<<"
snap multimedia
wait 2.5
)");
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string set = e2e::read_file(dir + "/KORVEL.SET");
  EXPECT_NE(set.find("SNAPSHOT.TXT\r\n\r\n\r\nhello|\r\n\r\n"), std::string::npos);
  // The macro, the single letter without CR, a line with CR, the escape that ends the line.
  EXPECT_EQ(peer.received(), "ATV1E1Q0&C1&D2\rhello\rQab\r\x1b");

  std::string edit = r.read("edit_line.txt");
  EXPECT_NE(edit.find("\ntyped    "), std::string::npos);  // on the status row

  std::string rows43 = r.read("rows43.txt");
  int lines = 0;
  for (char c : rows43) lines += c == '\n';
  EXPECT_EQ(lines, 43);
  EXPECT_NE(rows43.find("                      >>> Screen size set to 43 lines <<<"),
            std::string::npos);
  EXPECT_NE(r.read("multimedia.txt").find("                >>> PXL Multi-Media"),
            std::string::npos);
}

TEST(KorvelKeys, ScrollBackPagesAndDosShell) {
  e2e::Peer peer;
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
  peer.on("ATV1E1Q0&C1&D2\r", lines + "END");
  e2e::Run r = e2e::run_against_peer(peer, e2e::korvel_folder("korvel-scroll-back"),
                                     R"(until "END"
key PgUp
until ">>> Viewing back 1 Pages <<<"
snap page1
key PgUp
until ">>> Viewing back 2 Pages <<<"
snap page2
key PgDn
key PgDn
until "END"
snap live
key Alt-D
until "Type EXIT and press ENTER to return to Korvel when finished"
type "echo shell$((6*7))\r"
until "shell42"
type "exit\r"
until "END"
snap after_shell
)",
                                     {{"SHELL", "/bin/sh"}, {"COMSPEC", ""}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // 60 lines from row 1 scroll lines 1..37 off the top; page 1 holds the newest 24 of them.
  std::string page1 = r.read("page1.txt");
  EXPECT_EQ(page1.rfind("line 14 ", 0), 0u);
  EXPECT_NE(page1.find("\nline 37 "), std::string::npos);
  EXPECT_EQ(page1.find("line 38 "), std::string::npos);
  EXPECT_NE(page1.find("                         >>> Viewing back 1 Pages <<<"), std::string::npos);
  EXPECT_NE(r.read("page2.txt").find("\nline 13 "), std::string::npos);
  std::string live = r.read("live.txt");
  EXPECT_EQ(live.rfind("line 38 ", 0), 0u);
  EXPECT_EQ(r.read("after_shell.txt"), live);
  EXPECT_NE(r.read("spawn.log").find("sh"), std::string::npos);
}

}  // namespace
