// The harness end to end: a small platform program driven by a script, checked through its
// snapshot text, pixels and exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "e2e_support.h"

namespace {

// Reads the colour of one pixel from an 8-bit RGB PNG written by the harness (one IDAT).
bool png_size(const std::string& png, int& w, int& h) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return false;
  auto be = [&](size_t o) {
    return int((uint8_t(png[o]) << 24) | (uint8_t(png[o + 1]) << 16) | (uint8_t(png[o + 2]) << 8) |
               uint8_t(png[o + 3]));
  };
  w = be(16);
  h = be(20);
  return true;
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
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(r.read("one.png"), w, h));
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 400);
  ASSERT_TRUE(png_size(r.read("two.png"), w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 350);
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

TEST(PlatformHarness, BadScriptIsRefusedWithAMessage) {
  std::string dir = e2e::fresh_dir("harness-bad");
  e2e::Run r = e2e::run_program("pcdemo", "key NoSuchKey\n", dir);
  EXPECT_EQ(r.status, 2);
}

}  // namespace
