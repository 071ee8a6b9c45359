/*
 * Checks name matching, bounded reads and the directory search against real files. Each test works
 * in its own fresh tree with subdirectories a and b, which TearDown deletes.
 */
#include "skyrun/terrain/host_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace skyrun {
namespace {

namespace fs = std::filesystem;

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; remove_all clears what
    // an aborted run with the same id left behind.
    root_ = fs::temp_directory_path() / ("terrain_files_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path root_;
};

TEST_F(HostFilesTest, DosNamesMatchWithoutRegardToCase) {
  write(root_ / "a" / "keldord.qd1", "0123456789");
  write(root_ / "a" / "KeldorD.Qd4", "x");
  HostDirectory dir(root_ / "a");
  auto file = dir.open("KELDORD.QD1");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 10u);
  uint8_t buf[4] = {};
  // Offset 6 plus 4 bytes ends exactly at the file's 10 bytes, the last range that may succeed.
  ASSERT_TRUE(file->read(6, buf, 4));
  EXPECT_EQ(std::string(buf, buf + 4), "6789");
  EXPECT_FALSE(file->read(7, buf, 4)) << "a read past the end must fail";
  EXPECT_FALSE(file->read(0xFFFFFFF0u, buf, 4));
  EXPECT_NE(dir.open("KELDORD.QD4"), nullptr);
  EXPECT_EQ(dir.open("KELD0630.SDW"), nullptr);
  // A mere prefix of an existing name must not match.
  EXPECT_EQ(dir.open("KELDORD.QD"), nullptr);
  // The first path leads to a file that exists, so only the check for separators can refuse it.
  for (const char* path : {"../a/keldord.qd1", "/etc/passwd", "", ".."}) {
    EXPECT_EQ(dir.open(path), nullptr) << path;
  }
}

TEST_F(HostFilesTest, TerrainDirectoryIsTheFirstHoldingBothFiles) {
  write(root_ / "a" / "KELDORD.QD1", "");
  write(root_ / "b" / "keldord.qd1", "");
  write(root_ / "b" / "keldord.qd4", "");
  // The directory that does not exist must be passed over without an exception, and a holds just
  // one of the two files.
  std::vector<fs::path> dirs = {root_ / "missing", root_ / "a", root_ / "b"};
  EXPECT_EQ(find_terrain_dir(dirs), root_ / "b");
  dirs.pop_back();
  EXPECT_FALSE(find_terrain_dir(dirs).has_value());

  auto search = terrain_search_dirs("/opt/prog/bin");
  ASSERT_GE(search.size(), 3u);
  EXPECT_EQ(search[0], fs::path("."));
  EXPECT_EQ(search[1], fs::path("/opt/prog/bin/keldor-data"));
  EXPECT_EQ(search[2], fs::path("/opt/prog/share/skyrun"));  // installed beside bin/
}

}  // namespace
}  // namespace skyrun
