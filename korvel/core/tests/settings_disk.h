#pragma once
// A terminal whose current directory is a fresh temporary folder, for tests of the setup
// file on disk, and a stand-in for a full disk.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "file_size_limit.h"

#include "terminal_fixture.h"

namespace korvel::testing {

using suite_testing::FileSizeLimit;

struct DiskTerminal : TerminalFixture {
  std::filesystem::path dir;

  void SetUp() override {
    TerminalFixture::SetUp();
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvel-set-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    m.files().set_directory(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Names in the folder, hidden ones included.
  std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.insert(e.path().filename().string());
    return names;
  }
  void type(const std::string& keys) {
    for (char c : keys) m.keyboard().push(pc::key_for_char(uint8_t(c)));
  }
};

}  // namespace korvel::testing
