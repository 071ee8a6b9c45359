// korvel's transfers through lrzsz against lrzsz's own programs at the far end of the
// exec: line: the Zmodem download that starts by itself (a batch of 0 B, 1 B, 1 MiB and a
// name already taken), ALT-Y in both directions with each protocol, Esc in the middle, and
// a line cut in the middle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

namespace fs = std::filesystem;

bool have_lrzsz() {
  return std::system("command -v sz >/dev/null 2>&1 && command -v rz >/dev/null 2>&1") == 0;
}

std::string start_script() {
  return std::string(e2e::kPastOpeningPictures) + e2e::kPastWelcomePages;
}

// The far end: drains the modem initialisation korvel sends at start, then runs `commands`
// in `far` and stays on the line a while (so the carrier stays up).
std::string far_end(const std::string& far, const std::string& commands) {
  return "exec:cd " + far + " && timeout 1 cat >/dev/null; " + commands;
}

time_t mtime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtime;
}

TEST(KorvelLrzsz, ZmodemDownloadStartsByItselfAndKeepsEveryFileExact) {
  if (!have_lrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  std::string dir = e2e::fresh_dir("korvel-lrzsz-auto");
  std::string far = dir + "/far";
  fs::create_directories(far);
  e2e::write_korvel_settings(dir, "COM2:9600,N,8,1,RB16384", "555-0124");
  const std::vector<std::pair<std::string, size_t>> files = {
      {"EMPTY.BIN", 0}, {"ONE.BIN", 1}, {"BIG.BIN", 1 << 20}, {"TAKEN.TXT", 40}};
  for (size_t i = 0; i < files.size(); ++i)
    std::ofstream(far + "/" + files[i].first, std::ios::binary)
        << e2e::test_bytes(files[i].second, unsigned(i + 7));
  ::system(("touch -d '2001-02-03 04:05:06' " + far + "/BIG.BIN").c_str());
  std::ofstream(dir + "/TAKEN.TXT") << "the user's own";
  std::string script = start_script() +
                       "until \"4 files received, TAKEN.TXT kept as TAKEN-2.TXT\" 60\n"
                       "snap after\n" +
                       e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program(
      "korvel", script, dir,
      {{"PC_COM2", far_end(far, "sz -q EMPTY.BIN ONE.BIN BIG.BIN TAKEN.TXT 2>/dev/null; sleep 30")},
       {"PC_CLOCK", "real"},
       {"PC_PACING", "off"}},
      120);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  for (size_t i = 0; i < files.size(); ++i) {
    std::string kept = files[i].first == "TAKEN.TXT" ? "TAKEN-2.TXT" : files[i].first;
    EXPECT_EQ(e2e::read_file(dir + "/" + kept), e2e::test_bytes(files[i].second, unsigned(i + 7)))
        << kept;
    EXPECT_EQ(mtime(dir + "/" + kept), mtime(far + "/" + files[i].first)) << kept;
  }
  EXPECT_EQ(e2e::read_file(dir + "/TAKEN.TXT"), "the user's own");
  // Neither the request nor the window is left on the terminal screen.
  std::string after = r.read("after.txt");
  EXPECT_EQ(after.find("B00"), std::string::npos) << after;
  EXPECT_EQ(after.find("Zmodem Receive"), std::string::npos) << after;
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind(".korvel-receive", 0), 0u) << e.path();
}

// Each case: the ALT-Y keys, the far end's command, and the file that must arrive where.
struct Leg {
  std::string keys;      // after ALT-Y: direction, protocol and a name line where one is asked
  std::string far_cmd;   // run at the far end for this leg
  std::string from, to;  // sent file (far or near side) and where it must arrive
  bool padded;           // Xmodem: the last block is padded
};

TEST(KorvelLrzsz, AltYSendsAndReceivesWithEachProtocol) {
  if (!have_lrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  std::string dir = e2e::fresh_dir("korvel-lrzsz-alty");
  std::string far = dir + "/far";
  fs::create_directories(far);
  e2e::write_korvel_settings(dir, "COM2:9600,N,8,1,RB16384", "555-0124");
  const std::vector<Leg> legs = {
      {"type \"sz\"\ntype \"UPZ.BIN\\r\"\n", "rz -q", "UPZ.BIN", "far/UPZ.BIN", false},
      {"type \"sy\"\ntype \"UPY.BIN\\r\"\n", "rb -q", "UPY.BIN", "far/UPY.BIN", false},
      {"type \"sx\"\ntype \"UPX.BIN\\r\"\n", "rx -q -c GOTX.BIN", "UPX.BIN", "far/GOTX.BIN", true},
      {"type \"ry\"\n", "sb -q DOWNY.BIN", "far/DOWNY.BIN", "DOWNY.BIN", false},
      {"type \"rx\"\ntype \"KEPTX.BIN\\r\"\n", "sx -q -k DOWNX.BIN", "far/DOWNX.BIN", "KEPTX.BIN",
       true},
  };
  std::string script = start_script(), commands;
  for (size_t i = 0; i < legs.size(); ++i) {
    std::ofstream(dir + "/" + legs[i].from, std::ios::binary)
        << e2e::test_bytes(3000 + 517 * i, unsigned(i + 1));
    script += "key Alt-Y\nuntil \"S  send a file\"\n" + legs[i].keys +
              "until \"1 file \" 60\nuntil \"ALT Q - quit\" 20\n";
    commands += legs[i].far_cmd + " 2>/dev/null; ";
  }
  script += e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program("korvel", script, dir,
                                {{"PC_COM2", far_end(far, commands + "sleep 30")},
                                 {"PC_CLOCK", "real"},
                                 {"PC_PACING", "off"}},
                                180);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  for (size_t i = 0; i < legs.size(); ++i) {
    std::string sent = e2e::test_bytes(3000 + 517 * i, unsigned(i + 1));
    std::string got = e2e::read_file(dir + "/" + legs[i].to);
    if (legs[i].padded) {
      ASSERT_GE(got.size(), sent.size()) << legs[i].to;
      EXPECT_EQ(got.substr(0, sent.size()), sent) << legs[i].to;
      EXPECT_EQ(got.find_first_not_of('\x1a', sent.size()), std::string::npos) << legs[i].to;
    } else {
      EXPECT_EQ(got, sent) << legs[i].to;
    }
  }
}

// A 1 MiB download is stopped in the middle, by Esc (the far end sending about 80 KB/s,
// in the second second) or by the far end going away after 300000 bytes; what arrived is
// kept, the result is on the status line, and the terminal goes on: what the far end says
// afterwards is shown.
struct Stop {
  const char* name;
  std::string far_cmd;
  std::map<std::string, std::string> env;
  std::string keys;
  std::string result;
};

TEST(KorvelLrzsz, AStoppedDownloadKeepsWhatArrivedAndTheTerminalGoesOn) {
  if (!have_lrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  const std::vector<Stop> stops = {
      {"esc",
       "sz -q BIG.BIN 2>/dev/null | perl -e 'while (sysread(STDIN, $b, 4096)) { syswrite(STDOUT, "
       "$b); select(undef, undef, undef, 0.05) }'; sleep 2; echo far sz ended; sleep 30",
       {{"PC_PACING", "off"}},
       "wait 1.5\nkey Esc\n",
       "Transfer cancelled, partial BIG.BIN kept"},
      {"cut",
       "sz -q BIG.BIN 2>/dev/null | perl -e '$n = 300000; while ($n > 0 && ($r = sysread(STDIN, "
       "$b, $n < 4096 ? $n : 4096))) { syswrite(STDOUT, $b); $n -= $r }'",
       {{"PC_PACING", "off"}},
       "",
       "Line dropped: transfer stopped, partial BIG.BIN kept"},
  };
  for (const auto& s : stops) {
    std::string dir = e2e::fresh_dir(std::string("korvel-lrzsz-stop-") + s.name);
    std::string far = dir + "/far";
    fs::create_directories(far);
    e2e::write_korvel_settings(dir, "COM2:9600,N,8,1,RB16384", "555-0124");
    const std::string big = e2e::test_bytes(1 << 20, 3);
    std::ofstream(far + "/BIG.BIN", std::ios::binary) << big;
    // Had the far end not heard the cancel, its data would go on for about 11 seconds more,
    // and the line with it.
    std::string script = start_script() + "until \"Zmodem Receive\" 30\n" + s.keys + "until \"" +
                         s.result + "\" 8\nuntil \"ALT Q - quit\" 20\n";
    if (std::string(s.name) == "esc") script += "until \"far sz ended\" 5\n";
    script += e2e::kQuitKorvel;
    std::map<std::string, std::string> env = s.env;
    env["PC_COM2"] = far_end(far, s.far_cmd);
    env["PC_CLOCK"] = "real";
    e2e::Run r = e2e::run_program("korvel", script, dir, env, 90);
    ASSERT_EQ(r.status, 0) << s.name << "\n" << r.read("timeout.txt");
    std::string got = e2e::read_file(dir + "/BIG.BIN");
    EXPECT_GT(got.size(), 0u) << s.name;
    EXPECT_LT(got.size(), big.size()) << s.name;
    EXPECT_EQ(got, big.substr(0, got.size())) << s.name;
  }
}

}  // namespace
