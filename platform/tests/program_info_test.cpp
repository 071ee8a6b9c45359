// What a program answers on its command line, where it finds its companion files, and the
// per-user folder the desktop entries start it in.
#include "platform/program_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These tests follow a program's start: answering its command line, finding its data folder, and
// entering the folder it works in. This small program description feeds the command-line and help
// tests, and the folder tests add starter files to it. The folder tests build trees under a
// temporary root and check which candidate wins. Those that enter a folder change the environment
// and current directory of the whole test process, so their fixture puts both back.
pc::ProgramInfo bare_program() {
  pc::ProgramInfo info;
  info.name = "korvel";
  info.summary = "the terminal";
  info.files = "  KORVEL.SET in the current folder\n";
  return info;
}

// An empty status means that the command line was not answered and the program should carry on.
struct Answer {
  std::optional<int> status;
  std::string out, err;
};

Answer answer(std::vector<std::string> words, bool strict = true) {
  std::vector<char*> argv{const_cast<char*>("korvel")};
  // argv points into the strings of words, which is this function's own copy and is left unchanged
  // until the call is over.
  for (auto& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto info = bare_program();
  Answer a;
  // The strict function refuses words it does not know; the other leaves them to the program.
  a.status = strict ? pc::answer_command_line(int(argv.size()), argv.data(), info)
                    : pc::answer_help_or_version(int(argv.size()), argv.data(), info);
  a.out = testing::internal::GetCapturedStdout();
  a.err = testing::internal::GetCapturedStderr();
  return a;
}

TEST(ProgramInfo, BareProgramAnswersHelpAndVersionAndRefusesAnyOtherWord) {
  struct Case {
    std::vector<std::string> words;
    std::optional<int> status;
    const char* out;  // start of standard output
    const char* err;  // part of standard error
  };
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "korvel - the terminal\n", ""},
      {{"--version"}, 0, "korvel 0.", ""},
      {{"-h"}, 2, "", "unexpected command-line word \"-h\""},
      {{"KORVEL.SET"}, 2, "", "usage: korvel"},
      {{"--help", "--version"}, 2, "", "unexpected command-line word \"--help\""},
      {{""}, 2, "", "unexpected command-line word \"\""},
  };
  for (const auto& c : cases) {
    // The brackets make an empty word visible in a failure message, as [].
    std::string words;
    for (const auto& w : c.words) words += "[" + w + "]";
    Answer a = answer(c.words);
    EXPECT_EQ(a.status, c.status) << words;
    // rfind with position 0 can match at the start alone, so this is a "starts with" test.
    EXPECT_EQ(a.out.rfind(c.out, 0), 0u) << words << a.out;
    EXPECT_NE(a.err.find(c.err), std::string::npos) << words << a.err;
    if (c.status == 2) {
      EXPECT_NE(a.err.find("Platform settings"), std::string::npos) << words;
    }
  }
}

TEST(ProgramInfo, ProgramWithItsOwnCommandLineKeepsEverythingButHelpAndVersion) {
  EXPECT_EQ(answer({"--version"}, false).status, 0);
  EXPECT_EQ(answer({"--help"}, false).status, 0);
  // "--help" with another word after it is left to the program: help and version are answered when
  // they stand alone.
  for (auto words : std::vector<std::vector<std::string>>{
           {}, {"--port", "1"}, {"--help", "--port"}, {"build"}, {"-h"}}) {
    Answer a = answer(words, false);
    EXPECT_FALSE(a.status.has_value()) << words.size();
    EXPECT_EQ(a.out + a.err, "");
  }
}

TEST(ProgramInfo, HelpTellsWhatItIsItsFilesAndTheSettingsOfThePlatform) {
  auto info = bare_program();
  std::string help = pc::help_text(info);
  for (const char* part :
       {"korvel - the terminal", "usage: korvel", "korvel --help | --version",
        "Files:\n  KORVEL.SET", "PC_VIDEO", "PC_COM1..4", "PC_FOLDER", "See korvel(1)."})
    EXPECT_NE(help.find(part), std::string::npos) << part;

  info.platform = false;
  info.usage = "usage: korvel build --out DIR\n";
  help = pc::help_text(info);
  // The added line is indented by seven spaces, the width of "usage: ", so the two forms line up
  // under a usage text the program supplies itself.
  EXPECT_NE(help.find("usage: korvel build --out DIR\n       korvel --help"), std::string::npos);
  EXPECT_EQ(help.find("PC_VIDEO"), std::string::npos);
}

// The temporary root plays the install prefix: bin is the program's folder, and share beside it is
// made by the tests that need it.
class DataDirTest : public ::testing::Test {
 protected:
  DataDirTest() {
    std::string tmpl = (fs::temp_directory_path() / "datadir-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    fs::create_directories(root_ / "bin");
  }
  ~DataDirTest() override { fs::remove_all(root_); }
  // Parent folders are made as needed, and the content does not matter because the lookups ask
  // whether an entry exists.
  void make(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  fs::path root_;
};

TEST_F(DataDirTest, BuildTreeFirstThenTheShareFolderOfThePrefix) {
  auto tried = pc::data_dir_candidates("velmora", "velmora-data", root_ / "bin");
  // Two candidates are needed for the indexing below; further ones may follow them.
  ASSERT_GE(tried.size(), 2u);
  EXPECT_EQ(tried[0], root_ / "bin" / "velmora-data");
  EXPECT_EQ(tried[1], root_ / "share" / "velmora");
  // With no name for a folder beside the program, the program's own folder is the first candidate.
  EXPECT_EQ(pc::data_dir_candidates("korvel", "", root_ / "bin")[0], root_ / "bin");

  // Nothing there: every folder looked in is named.
  auto none = pc::find_data_dir("velmora", "velmora-data", root_ / "bin", "pictures");
  EXPECT_FALSE(none.dir.has_value());
  std::string message = pc::data_dir_missing("pictures", none);
  EXPECT_EQ(message.rfind("no data folder with pictures; looked in ", 0), 0u);
  for (const auto& dir : none.tried)
    EXPECT_NE(message.find(dir.string()), std::string::npos) << dir;

  // A folder without the entry asked for does not count.
  fs::create_directories(root_ / "bin" / "velmora-data");
  make(root_ / "share" / "velmora" / "pictures" / "OWL.PXL");
  // bin/velmora-data comes first and exists by now, but it has no pictures in it, so the search
  // goes on to share. Once the file below is added, the earlier folder wins.
  EXPECT_EQ(pc::find_data_dir("velmora", "velmora-data", root_ / "bin", "pictures").dir,
            root_ / "share" / "velmora");
  make(root_ / "bin" / "velmora-data" / "pictures" / "OWL.PXL");
  EXPECT_EQ(pc::find_data_dir("velmora", "velmora-data", root_ / "bin", "pictures").dir,
            root_ / "bin" / "velmora-data");
  // The program's own folder holds files such as KORO1.PXL in the build tree.
  make(root_ / "share" / "korvel" / "KORO1.PXL");
  EXPECT_EQ(pc::find_data_dir("korvel", "", root_ / "bin", "KORO1.PXL").dir,
            root_ / "share" / "korvel");
  make(root_ / "bin" / "KORO1.PXL");
  EXPECT_EQ(pc::find_data_dir("korvel", "", root_ / "bin", "KORO1.PXL").dir, root_ / "bin");
}

TEST(UserFolder, FromXdgDataHomeElseTheHomeFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> folder;
  };
  // XDG_DATA_HOME counts just when it is an absolute path: unset, empty and relative values all
  // fall back to .local/share under the home folder. A home that is unset or relative leaves no
  // folder at all. The values are passed as arguments, so the real environment plays no part.
  const Case cases[] = {
      {"/x/data", "/home/a", fs::path("/x/data/velmora/korvel")},
      {nullptr, "/home/a", fs::path("/home/a/.local/share/velmora/korvel")},
      {"", "/home/a", fs::path("/home/a/.local/share/velmora/korvel")},
      {"relative/data", "/home/a", fs::path("/home/a/.local/share/velmora/korvel")},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "relative", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::user_folder("korvel", c.xdg, c.home), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// Adds what entering a folder needs: a data folder with one starter file, and a user data root
// inside the temporary tree. The current directory is saved on construction and restored in the
// destructor, which runs before the base class removes the tree, so the process is not left
// standing in a deleted folder.
class EnterFolderTest : public DataDirTest {
 protected:
  EnterFolderTest() : cwd_(fs::current_path()) {
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    make(root_ / "data" / "KORO1.PXL");
    info_ = bare_program();
    info_.starter_files = {"KORO1.PXL"};
    info_.data_beside = (root_ / "data").string();  // an absolute folder replaces bin/
  }
  ~EnterFolderTest() override {
    fs::current_path(cwd_);
    ::unsetenv("PC_FOLDER");
    ::unsetenv("XDG_DATA_HOME");
  }
  fs::path cwd_;
  pc::ProgramInfo info_;
};

TEST_F(EnterFolderTest, UserFolderIsCreatedPrivateAndStartsWithTheStarterFiles) {
  fs::path folder = root_ / "xdg" / "velmora" / "korvel";
  ::setenv("PC_FOLDER", "user", 1);
  std::string notes;
  // The returned string is the error, empty on success; notes collects remarks that do not stop
  // the program.
  EXPECT_EQ(pc::enter_program_folder(info_, notes), "");
  EXPECT_EQ(notes, "");
  EXPECT_EQ(fs::current_path(), folder);
  EXPECT_TRUE(fs::exists(folder / "KORO1.PXL"));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file-type bits, leaving the permissions: all for the owner, none for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Child programs started from here work here too.
  EXPECT_EQ(std::getenv("PC_FOLDER"), nullptr);

  // A later start keeps what the member did with the folder.
  fs::remove(folder / "KORO1.PXL");
  ::setenv("PC_FOLDER", "user", 1);
  // PC_FOLDER had to be set again because the first call took it out of the environment. The
  // folder exists this time, so the deleted starter file is not copied back.
  EXPECT_EQ(pc::enter_program_folder(info_, notes), "");
  EXPECT_FALSE(fs::exists(folder / "KORO1.PXL"));
}

TEST_F(EnterFolderTest, MissingStarterFileIsNotedAndBadSettingsAreRefused) {
  fs::remove(root_ / "data" / "KORO1.PXL");
  ::setenv("PC_FOLDER", "user", 1);
  std::string notes;
  // A missing starter file is no error: the call succeeds and leaves a note naming the folder it
  // searched.
  EXPECT_EQ(pc::enter_program_folder(info_, notes), "");
  EXPECT_NE(
      notes.find("korvel: no data folder with KORO1.PXL; looked in " + (root_ / "data").string()),
      std::string::npos)
      << notes;

  // The successful call above moved into the user folder; going back first lets the check below
  // show that a refused setting does not change the current directory.
  fs::current_path(cwd_);
  ::setenv("PC_FOLDER", "desktop", 1);
  EXPECT_EQ(pc::enter_program_folder(info_, notes), "PC_FOLDER=desktop: expected user");
  EXPECT_EQ(fs::current_path(), cwd_);

  make(root_ / "file");  // XDG_DATA_HOME is a file, not a folder
  ::setenv("XDG_DATA_HOME", (root_ / "file").c_str(), 1);
  ::setenv("PC_FOLDER", "user", 1);
  // No folder can be made beneath a plain file, so the call fails with an error that names the
  // path.
  EXPECT_NE(pc::enter_program_folder(info_, notes).find("cannot use " + (root_ / "file").string()),
            std::string::npos);

  ::unsetenv("PC_FOLDER");  // unset: the current folder
  EXPECT_EQ(pc::enter_program_folder(info_, notes), "");
  EXPECT_EQ(fs::current_path(), cwd_);
}

}  // namespace
