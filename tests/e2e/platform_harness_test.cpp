// The harness end to end: a small platform program driven by a script, checked through its
// snapshot text, pixels and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "e2e_support.h"

namespace {

// An X display number with nothing behind it (no socket, no lock), from :99 up.
std::string unreachable_display() {
  for (int n = 99;; ++n) {
    std::string num = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + num) &&
        !std::filesystem::exists("/tmp/.X" + num + "-lock"))
      return ":" + num;
  }
}

TEST(PlatformHarness, ScriptDrivesKeysLineInputAndSnapshots) {
  std::string dir = e2e::fresh_dir("harness");
  e2e::Run r = e2e::run_program("pcdemo",
                                "until \"Platform demo\"\n"
                                "type \"hi\"\n"
                                "key Alt-R\n"
                                "key F2\n"
                                "type \"Bob\\r\"\n"
                                "until \"Hello, Bob!\"\n"
                                "snap one\n"
                                "key F3\n"
                                "until \"Graphics text\"\n"
                                "snap two\n"
                                "key Esc\n",
                                dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.read("exit.txt"), "3\n");
  std::string one = r.read("one.txt");
  EXPECT_NE(one.find("key ascii=104 scan=35"), std::string::npos);  // h
  EXPECT_NE(one.find("key ascii=0 scan=19"), std::string::npos);    // Alt-R
  EXPECT_NE(one.find("Name? Bob"), std::string::npos);
  e2e::Image one_png, two;
  ASSERT_TRUE(e2e::decode_png(r.read("one.png"), one_png));
  EXPECT_EQ(one_png.width, 720);
  EXPECT_EQ(one_png.height, 400);
  EXPECT_EQ(one_png.at(700, 300), 0x0000AAu);  // the blue background of the text screen
  ASSERT_TRUE(e2e::decode_png(r.read("two.png"), two));
  EXPECT_EQ(two.width, 640);
  EXPECT_EQ(two.height, 350);
  // "Graphics text" at row 2, column 3 in yellow 8x14 cells: some yellow pixels in that cell
  // row, none elsewhere.
  int yellow_in_row = 0, yellow_elsewhere = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      bool yellow = two.at(x, y) == 0xFFFF55u;
      bool in_text = y >= 14 && y < 28 && x >= 16 && x < 16 + 13 * 8;
      (in_text ? yellow_in_row : yellow_elsewhere) += yellow;
    }
  EXPECT_GT(yellow_in_row, 50);
  EXPECT_EQ(yellow_elsewhere, 0);
  EXPECT_NE(r.read("two.txt").find("  Graphics text"), std::string::npos);
}

TEST(PlatformHarness, UntilTimesOutWithStatus124AndSnapshot) {
  std::string dir = e2e::fresh_dir("harness-timeout");
  e2e::Run r = e2e::run_program("pcdemo", "until \"never shown\" 2\n", dir);
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.read("timeout.txt").find("Platform demo"), std::string::npos);
  EXPECT_EQ(r.read("exit.txt"), "124\n");
}

TEST(PlatformHarness, QuitEndsTheRunWithStatusZero) {
  std::string dir = e2e::fresh_dir("harness-quit");
  e2e::Run r = e2e::run_program("pcdemo", "until \"Platform demo\"\nquit\n", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.read("final.txt").find("Platform demo"), std::string::npos);
}

TEST(PlatformHarness, ShellRunsInsideTheTextScreen) {
  std::string dir = e2e::fresh_dir("harness-shell");
  // The shell's answer (4242) is not part of the typed line, so "until" waits for the output.
  e2e::Run r = e2e::run_program("pcdemo",
                                "until \"Platform demo\"\n"
                                "key F4\n"
                                "type \"echo hi $((4200+42))\\r\"\n"
                                "until \"hi 4242\" 20\n"
                                "snap shell\n"
                                "type \"exit\\r\"\n"
                                "until \"Back from the shell.\" 20\n"
                                "key Esc\n",
                                dir, {{"SHELL", "/bin/sh"}, {"COMSPEC", ""}});
  EXPECT_EQ(r.status, 3);
  std::string shot = r.read("shell.txt");
  EXPECT_NE(shot.find("echo hi $((4200+42))"), std::string::npos);
  // Typed ahead of the shell's first prompt, the line may be echoed before the prompt.
  EXPECT_NE(shot.find("hi 4242 "), std::string::npos);
}

// A window wanted and none to be had: standard error says why; a script still drives the run
// headless, and without one the program ends at once with status 2.
TEST(PlatformHarness, NoWindowIsSaidAndWithoutAScriptEndsTheRun) {
  const std::string display = unreachable_display();
  struct Case {
    std::string video, display, why;
  } cases[] = {
      {"", "", "no window could be opened (DISPLAY is not set)"},
      {"sdl", "", "no window could be opened (DISPLAY is not set)"},
      {"sdl", display, "no window could be opened (the display " + display + " cannot be reached)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PC_VIDEO=" + c.video + " DISPLAY=" + c.display);
    std::map<std::string, std::string> env = {{"PC_VIDEO", c.video}, {"PC_SCRIPT", ""}};
    if (!c.display.empty()) env["DISPLAY"] = c.display;
    e2e::Run bare = e2e::run_program("pcdemo", "", e2e::fresh_dir("harness-no-window"), env, 30);
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find(c.why + ", and without a window or a script"), std::string::npos)
        << bare.err;
    EXPECT_EQ(bare.read("final.txt"), "");  // it ended before the program started

    env.erase("PC_SCRIPT");
    e2e::Run scripted = e2e::run_program("pcdemo", "until \"Platform demo\"\nsnap one\nquit\n",
                                         e2e::fresh_dir("harness-no-window"), env, 30);
    EXPECT_EQ(scripted.status, 0);
    EXPECT_NE(scripted.read("one.txt").find("Platform demo"), std::string::npos);
    EXPECT_NE(scripted.err.find(c.why + "; running headless"), std::string::npos) << scripted.err;
  }
  // Headless asked for by name says nothing about a window.
  e2e::Run asked = e2e::run_program("pcdemo", "until \"Platform demo\"\nquit\n",
                                    e2e::fresh_dir("harness-no-window"));
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(asked.err.find("no window"), std::string::npos) << asked.err;
}

// Headless, a script that ends without quit ends the run once the program has taken the
// last key and asks for more: nothing else could give it input.
TEST(PlatformHarness, ScriptEndingWithoutQuitEndsAHeadlessRun) {
  struct Case {
    const char* program;
    const char* script;
    const char* last_seen;  // in the final screen: the last key was taken
  } cases[] = {
      {"pcdemo", "until \"Platform demo\"\ntype \"hi\"\n", "key ascii=105"},
      // skyrun polls the keyboard in its title screen and its flight loop.
      {"skyrun", "until \"D E M O   V E R S I O N   1 . 0\" 30\n", "D E M O   V E R S I O N"},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(e2e::bin(c.program))) continue;
    SCOPED_TRACE(c.program);
    e2e::Run r =
        e2e::run_program(c.program, c.script, e2e::fresh_dir("harness-script-end"), {}, 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.read("exit.txt"), "0\n");
    EXPECT_NE(r.read("final.txt").find(c.last_seen), std::string::npos) << r.read("final.txt");
  }
}

TEST(PlatformHarness, BadScriptIsRefusedWithAMessage) {
  std::string dir = e2e::fresh_dir("harness-bad");
  e2e::Run r = e2e::run_program("pcdemo", "key NoSuchKey\n", dir);
  EXPECT_EQ(r.status, 2);
}

}  // namespace
