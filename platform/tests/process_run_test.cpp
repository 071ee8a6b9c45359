// Running command lines: finding the program, passing words untouched, exit status, the
// child's environment, console output on the text screen, and the interactive shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "process/child.h"

namespace fs = std::filesystem;

namespace {

// Command lines are run through a machine's Process, mostly against small shell scripts written
// into a temporary folder just before. The fixture makes one folder the program's current
// directory and another its program folder, so the tests can control which script is found.
// Results come back as exit statuses, as files the scripts write into the current directory, and
// as text on the machine's screen. The last test starts a child process directly, without a
// machine.
class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() {
    std::string tmpl = (fs::temp_directory_path() / "process-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    root_ = ::mkdtemp(tmpl.data());
    dir_ = root_ / "cwd";
    bin_ = root_ / "bin";
    fs::create_directories(dir_);
    fs::create_directories(bin_);
    pc::Config c;
    c.virtual_clock = true;
    c.capture_dir = (root_ / "cap").string();
    c.program_dir = bin_.string();
    m_ = std::make_unique<pc::Machine>(c);
    m_->files().set_directory(dir_);
  }
  ~ProcessTest() override {
    // The machine goes first, so that its folders still exist while it is torn down.
    m_.reset();
    fs::remove_all(root_);
  }

  void script(const fs::path& path, const std::string& body, bool executable = true) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Rows and columns count from 1. Trailing blanks are cut so that a short line can be compared
  // without padding it to 80.
  std::string row(int r) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s.push_back(char(m_->text().char_at(r, c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  pc::Process& proc() { return m_->process(); }

  fs::path root_, dir_, bin_;
  std::unique_ptr<pc::Machine> m_;
};

TEST(CommandLine, SplitsAtBlanksOnly) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pc::split_command_line("VPLAY TALKIN.VOC /Q"), (V{"VPLAY", "TALKIN.VOC", "/Q"}));
  EXPECT_EQ(pc::split_command_line("  a \t b  "), (V{"a", "b"}));
  EXPECT_EQ(pc::split_command_line("VOICE /OUT:A.VOC>NUL|x"), (V{"VOICE", "/OUT:A.VOC>NUL|x"}));
  EXPECT_EQ(pc::split_command_line("\"q r\""), (V{"\"q", "r\""}));
  // The explicit length keeps the text after the NUL, which a plain literal would lose; the NUL
  // then separates words as a blank does.
  EXPECT_EQ(pc::split_command_line(std::string("a\0b", 3)), (V{"a", "b"}));
  EXPECT_TRUE(pc::split_command_line("   ").empty());
}

TEST_F(ProcessTest, HostileWordsArriveInert) {
  script(dir_ / "argv", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > ARGS.OUT\n");
  std::ofstream(dir_ / "victim") << "still here";
  // A shell given this line would redirect output to NUL, remove victim and create PWNED and
  // PWNED2. The script prints its arguments in brackets instead, so the file shows where each word
  // began and ended.
  int st = proc().run(
      "ARGV.EXE A.VOC>NUL ;rm -rf victim $(touch PWNED) `touch PWNED2` *.* \"q r\" &&ls |cat");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read(dir_ / "ARGS.OUT"),
            "[A.VOC>NUL]\n[;rm]\n[-rf]\n[victim]\n[$(touch]\n[PWNED)]\n[`touch]\n[PWNED2`]\n"
            "[*.*]\n[\"q]\n[r\"]\n[&&ls]\n[|cat]\n");
  EXPECT_EQ(read(dir_ / "victim"), "still here");
  EXPECT_FALSE(fs::exists(dir_ / "PWNED"));
  EXPECT_FALSE(fs::exists(dir_ / "PWNED2"));
  EXPECT_FALSE(fs::exists(dir_ / "NUL"));
}

TEST_F(ProcessTest, FindsProgramsInOrderWithoutRegardToCase) {
  // The scripts exit with different statuses, so the status alone tells which one ran.
  script(dir_ / "vplay", "exit 1\n");
  script(bin_ / "VPLAY", "exit 2\n");
  script(bin_ / "Vrec", "exit 3\n");
  script(dir_ / "voice", "", false);  // not executable: not a program
  EXPECT_EQ(proc().find_program("VPLAY"), fs::absolute(dir_ / "vplay"));
  EXPECT_EQ(proc().find_program("vrec.com"), fs::absolute(bin_ / "Vrec"));
  EXPECT_EQ(proc().run("VPLAY TALKIN.VOC /Q"), 1);
  // With the copy in the current directory gone, the same name reaches the one in the program
  // folder and the status changes from 1 to 2.
  fs::remove(dir_ / "vplay");
  EXPECT_EQ(proc().run("vplay.exe TALKIN.VOC /Q"), 2);
  EXPECT_EQ(proc().run("VREC.BAT"), 3);
  EXPECT_FALSE(proc().find_program("VOICE").has_value());
  // Host programs on PATH are found the same way.
  auto ls = proc().find_program("LS.COM");
  ASSERT_TRUE(ls.has_value());
  EXPECT_EQ(ls->filename(), "ls");
}

TEST_F(ProcessTest, MissingOrUnrunnableProgramsAreReported) {
  // Seen from the current directory, "../argv" names this runnable script, so its refusal below
  // comes from the path part and not from a missing file.
  script(root_ / "argv", "touch ESCAPED\n");
  // The file is executable but has no format the system can start, so it is found and then fails:
  // kStartFailed, not kNotFound.
  std::ofstream(dir_ / "JUNK.EXE") << "\x01\x02 not a program";
  ::chmod((dir_ / "JUNK.EXE").c_str(), 0755);
  EXPECT_EQ(proc().run("NOSUCH.EXE /Q"), pc::Process::kNotFound);
  EXPECT_EQ(proc().run("../argv"), pc::Process::kNotFound);  // no path part
  EXPECT_EQ(proc().run("/bin/true"), pc::Process::kNotFound);
  EXPECT_EQ(proc().run(""), pc::Process::kNotFound);
  EXPECT_EQ(proc().run("JUNK.EXE"), pc::Process::kStartFailed);
  EXPECT_FALSE(fs::exists(root_ / "ESCAPED"));
  // Every start is logged, whether or not the program was there.
  std::string log = read(root_ / "cap" / "spawn.log");
  EXPECT_NE(log.find(" NOSUCH.EXE /Q\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" JUNK.EXE\n"), std::string::npos) << log;
}

TEST_F(ProcessTest, SuiteProgramsGetTheirOwnScriptAndCapture) {
  // ${PC_SCRIPT-none} prints "none" just when the variable is unset; an empty value would print as
  // empty. The test can thus tell a removed variable from a blanked one.
  script(dir_ / "pxldraw",
         "printf 'script=%s capture=%s args=%s\\n' \"${PC_SCRIPT-none}\" \"${PC_CAPTURE-none}\" "
         "\"$#\" > ENV.OUT\nexit 3\n");
  ::setenv("PC_SCRIPT", "/x/parent.scr", 1);
  ::setenv("PC_CHILD_SCRIPT", "/x/child.scr", 1);
  ::setenv("PC_CAPTURE", "/x/cap", 1);
  EXPECT_EQ(proc().run("PXLDRAW.EXE"), 3);
  EXPECT_EQ(read(dir_ / "ENV.OUT"), "script=/x/child.scr capture=/x/cap/pxldraw args=0\n");
  ::unsetenv("PC_CHILD_SCRIPT");
  // PC_SCRIPT is still set in the parent here, yet the child must not get it: without
  // PC_CHILD_SCRIPT it runs with no script, so it does not replay the parent's.
  EXPECT_EQ(proc().run("pxldraw"), 3);
  EXPECT_EQ(read(dir_ / "ENV.OUT"), "script=none capture=/x/cap/pxldraw args=0\n");
  ::unsetenv("PC_SCRIPT");
  ::unsetenv("PC_CAPTURE");
}

TEST_F(ProcessTest, ConsoleOutputAppearsAtTheCursor) {
  pc::TextScreen& t = m_->text();
  // Text above the cursor shows whether running a program leaves the rest of the screen alone.
  t.print("MARK");
  t.locate(5, 1);
  EXPECT_EQ(proc().run("ECHO hello world"), 0);
  EXPECT_EQ(row(1), "MARK");
  EXPECT_EQ(row(5), "hello world");
  EXPECT_EQ(t.row(), 6);  // the cursor is where the program left it
  // Keys typed meanwhile stay for the caller.
  m_->keyboard().push(pc::key_for_char('k'));
  script(dir_ / "sleepy", "sleep 0.2\n");
  EXPECT_EQ(proc().run("SLEEPY"), 0);
  auto k = m_->keyboard().read_key();
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->ascii, 'k');
}

TEST_F(ProcessTest, InteractiveShellOnTheTextScreen) {
  ::setenv("COMSPEC", "/bin/sh", 1);
  EXPECT_EQ(proc().interpreter(), "/bin/sh");
  pc::TextScreen& t = m_->text();
  t.set_colour(15, 1);
  t.clear();
  t.print(">>> Exit to a DOS shell <<<\r\n\r\n");
  // The keys wait in the buffer before the shell starts and are its whole input; "exit" is what
  // makes shell() return.
  for (char c : std::string("echo hi\rexit\r")) m_->keyboard().push(pc::key_for_char(uint8_t(c)));
  EXPECT_EQ(proc().shell(), 0);
  EXPECT_EQ(row(1), ">>> Exit to a DOS shell <<<");
  int hi_row = 0;
  // Whole rows are compared, so the echoed command "echo hi" does not count as its output.
  for (int r = 2; r <= 25; ++r)
    if (row(r) == "hi" || row(r) == "$ hi" || row(r) == "# hi") hi_row = r;  // after a prompt
  ASSERT_NE(hi_row, 0) << row(3) << "|" << row(4) << "|" << row(5);
  // Output in the terminal's default colours takes the caller's colour pair.
  int col = int(row(hi_row).size());
  // The row's trimmed length is the column of its last character, the "i". Colour 15 on background
  // 1 is 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(t.attr_at(hi_row, col), 0x1F);
  ::unsetenv("COMSPEC");
  EXPECT_NE(proc().interpreter(), "");
}

TEST_F(ProcessTest, InterpreterFallsBackPastDosStyleComspec) {
  ::setenv("COMSPEC", "C:\\COMMAND.COM", 1);
  ::setenv("SHELL", "sh", 1);
  // The DOS path in COMSPEC is passed over, and the bare "sh" from SHELL is looked up to give an
  // absolute path.
  auto sh = proc().interpreter();
  EXPECT_EQ(sh.filename(), "sh");
  EXPECT_TRUE(sh.is_absolute());
  ::setenv("SHELL", "/no/such/shell", 1);
  EXPECT_EQ(proc().interpreter(), "/bin/sh");
  ::unsetenv("COMSPEC");
  ::unsetenv("SHELL");
}

TEST(Child, EndedWhenItsOwnerGoesAway) {
  pc::proc::ChildSpec spec{"/bin/sleep", {"sleep", "30"}, {}, "/"};
  pid_t pid = 0;
  {
    pc::proc::Child child;
    int master = -1, error = 0;
    ASSERT_TRUE(child.start_in_pty(spec, 25, 80, false, master, error)) << error;
    pid = child.pid();
    EXPECT_FALSE(child.poll().has_value());
    ::close(master);
  }
  // Signal 0 delivers nothing and just asks whether the process exists. ESRCH also shows that the
  // child was waited for, since an ended child not yet collected would still be found.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
