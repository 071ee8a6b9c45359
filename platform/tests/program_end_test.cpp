// How pc::run ends a program: the normal way out, a run-time error, and an exception the
// program did not name all run the exit routines and leave the final snapshot and the exit
// status in the capture folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/errors.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProgramEnd, EveryWayOutRunsTheExitRoutinesAndLeavesTheFinalSnapshot) {
  struct Case {
    const char* what;
    std::function<int()> body;
    int status;
  } cases[] = {
      {"return", [] { return 3; }, 3},
      {"ProgramExit", []() -> int { throw pc::ProgramExit{4}; }, 4},
      {"RuntimeError", []() -> int { throw pc::RuntimeError(pc::kDiskFull); }, 1},
      {"std::length_error", []() -> int { throw std::length_error("too long"); }, 1},
      {"std::bad_alloc", []() -> int { throw std::bad_alloc(); }, 1},
  };
  const fs::path capture = fs::temp_directory_path() / "platform-program-end";
  ::setenv("PC_VIDEO", "headless", 1);
  ::setenv("PC_CLOCK", "virtual", 1);
  ::setenv("PC_SOUND", "off", 1);
  ::setenv("PC_CAPTURE", capture.c_str(), 1);
  for (const Case& c : cases) {
    fs::remove_all(capture);
    bool exit_routine_ran = false;
    int status = pc::run([&](pc::Machine& m) {
      m.at_exit([&] { exit_routine_ran = true; });
      m.text().print("last words");
      return c.body();
    });
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_TRUE(exit_routine_ran) << c.what;
    EXPECT_EQ(read(capture / "exit.txt"), std::to_string(c.status) + "\n") << c.what;
    EXPECT_NE(read(capture / "final.txt").find("last words"), std::string::npos) << c.what;
  }
  fs::remove_all(capture);
  for (const char* v : {"PC_VIDEO", "PC_CLOCK", "PC_SOUND", "PC_CAPTURE"}) ::unsetenv(v);
}

}  // namespace
