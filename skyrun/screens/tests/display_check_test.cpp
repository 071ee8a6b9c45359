// The display check answers for each adapter the machine can have, and the shadow files
// found in a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/machine.h"
#include "skyrun/screens/screens.h"

namespace skyrun {
namespace {

TEST(DisplayCheck, EachAdapter) {
  const std::pair<pc::Adapter, DisplayCheck> cases[] = {
      {pc::Adapter::kVga, DisplayCheck::kVga},
      {pc::Adapter::kEga, DisplayCheck::kEga},
      {pc::Adapter::kEga64k, DisplayCheck::kTooLittleMemory},
      {pc::Adapter::kNone, DisplayCheck::kNoAdapter},
  };
  for (auto [adapter, want] : cases) {
    pc::Config cfg = pc::Config::quiet();
    cfg.adapter = adapter;
    pc::Machine m(cfg);
    EXPECT_EQ(check_display(m), want) << int(adapter);
  }
}

TEST(ShadowFiles, MatchedWithoutRegardToCase) {
  auto dir = std::filesystem::temp_directory_path() / "skyrun-shadow-files-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char* name : {"KELD0630.SDW", "keld1300.sdw", "KELD1200.SDW", "KELDORD.QD1", "X.SDW"})
    std::ofstream(dir / name) << "x";
  auto names = matching_files(dir, "KELD*.SDW");
  EXPECT_EQ(names, (std::vector<std::string>{"KELD0630.SDW", "KELD1200.SDW", "KELD1300.SDW"}));
  ShadowAvailable found = find_shadow_times(names);
  EXPECT_EQ(std::count(found.begin(), found.end(), true), 2);  // 1200 is no known time
  std::filesystem::remove_all(dir);
}

// Without the terrain the error says where it was looked for: on the error screen, wrapped at
// blanks above the numbers, and on standard error in full.
TEST(ErrorScreen, MissingTerrainNamesTheFoldersLookedIn) {
  auto root = std::filesystem::temp_directory_path() / "skyrun-missing-terrain-test";
  std::filesystem::remove_all(root);
  auto here = root / "flights-of-a-user";
  std::filesystem::create_directories(here);
  std::filesystem::create_directories(root / "bin");
  // The error screen waits for a key, after throwing away the keys typed before it.
  std::ofstream(root / "script.txt") << "wait 0.5\nkey Space\n";
  pc::Config cfg = pc::Config::quiet();
  cfg.program_dir = (root / "bin").string();
  cfg.script = (root / "script.txt").string();
  pc::Machine m(cfg);
  m.files().set_directory(here);
  Skyrun s(m);
  std::string message;
  try {
    open_terrain(s);
  } catch (const pc::RuntimeError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find(here.string()), std::string::npos) << message;
  EXPECT_NE(message.find((root / "bin" / "keldor-data").string()), std::string::npos) << message;

  testing::internal::CaptureStderr();
  show_error_screen(s, 53, message);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(message), std::string::npos) << err;
  std::string shown;
  for (const std::string& line : wrap_words(message, 79)) {
    EXPECT_LE(line.size(), 79u);
    shown += (shown.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(shown, message);  // nothing lost, no word cut while it fitted
  std::filesystem::remove_all(root);
}

TEST(ErrorScreen, WordsWrapAtBlanksAndLongWordsAreCut) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(wrap_words("one two three", 7), (Lines{"one two", "three"}));
  EXPECT_EQ(wrap_words("  spaced   out  ", 20), (Lines{"spaced out"}));
  EXPECT_EQ(wrap_words("a /very/long/folder b", 6), (Lines{"a", "/very/", "long/f", "older", "b"}));
  EXPECT_EQ(wrap_words("", 10), Lines{});
}

}  // namespace
}  // namespace skyrun
