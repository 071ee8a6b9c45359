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

}  // namespace
}  // namespace skyrun
