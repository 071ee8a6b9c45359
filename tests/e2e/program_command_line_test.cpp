// Every program of the disk answers --help and --version; the programs started bare refuse
// any other word; started as the desktop entries start them, they keep their files in the
// member's own folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs a built program with one command-line word from a folder outside the tree; standard
// output and error are both collected.
Result run_with_word(const std::string& program, const std::string& word) {
  std::string dir = e2e::fresh_dir("command-line");
  std::string command = "cd '" + dir + "' && '" + e2e::bin(program) + "' '" + word + "' 2>&1";
  Result r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(ProgramCommandLine, HelpVersionAndAnyOtherWord) {
  struct Program {
    const char* name;
    bool bare;  // reads no command line
  };
  const Program programs[] = {{"korvel", true}, {"pxldraw", true},  {"skyrun", true},
                              {"pcdemo", true}, {"velmora", false}, {"keldor", false}};
  int found = 0;
  for (const auto& p : programs) {
    if (!std::filesystem::exists(e2e::bin(p.name))) continue;  // not built in this tree
    ++found;
    std::string name = p.name;
    Result version = run_with_word(name, "--version");
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << version.out;
    Result help = run_with_word(name, "--help");
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(help.out.rfind(name + " - ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("usage: " + name), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("See " + name + "(1)."), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("PC_VIDEO") != std::string::npos, p.bare) << help.out;
    if (p.bare) {
      Result other = run_with_word(name, "KORVEL.SET");
      EXPECT_EQ(other.status, 2) << name;
      EXPECT_NE(other.out.find("unexpected command-line word \"KORVEL.SET\""), std::string::npos)
          << other.out;
      EXPECT_NE(other.out.find("usage: " + name), std::string::npos) << other.out;
    }
  }
  EXPECT_GE(found, 4);  // korvel, pcdemo, velmora and keldor are always built
}

TEST(ProgramCommandLine, DesktopStartKeepsTheTerminalsFilesInTheMembersFolder) {
  std::string home = e2e::fresh_dir("desktop-start-data");
  std::string started_in = e2e::fresh_dir("desktop-start-cwd");
  std::string script = std::string(e2e::kPastOpeningPictures) +
                       "until \"Is your modem on communications port 1, 2, 3 or 4?\"\n"
                       "type \"2\\r\"\n"
                       "until \"Is your modem speed 1200, 2400 or 9600 baud?\"\n"
                       "type \"2400\\r\"\n"
                       "until \"What is your telephone area code?\"\n"
                       "type \"617\\r\"\n" +
                       e2e::kPastWelcomePages + e2e::kQuitKorvel;
  e2e::Run r =
      e2e::run_program("korvel", script, started_in,
                       {{"PC_FOLDER", "user"}, {"XDG_DATA_HOME", home}, {"PC_COM2", "none"}});
  EXPECT_EQ(r.status, 0) << r.read("final.txt");
  std::filesystem::path folder = std::filesystem::path(home) / "velmora" / "korvel";
  EXPECT_TRUE(std::filesystem::exists(folder / "KORVEL.SET"));
  EXPECT_TRUE(std::filesystem::exists(folder / "KORO1.PXL"));
  // Only the harness's script and captures are left where it was started.
  for (const auto& entry : std::filesystem::directory_iterator(started_in)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "script.txt" || name == "capture") << name;
  }
}

}  // namespace
