#pragma once
// What every program of the disk says about itself on the command line (--help, --version),
// where it finds the files that come with it, and the per-user folder that the desktop
// entries start the programs in. No device of the emulated PC is needed for any of it, so the
// tools that do not run on the platform use it too.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct ProgramInfo {
  std::string name;      // "korvel"
  std::string summary;   // one line: what the program is
  std::string usage;     // its command line; empty for a program started bare
  std::string about;     // a paragraph on what it does
  std::string files;     // where its files go
  bool platform = true;  // reads the PC_* settings
  // Files copied into a new per-user folder (PC_FOLDER=user) from the program's data folder,
  // which in the build tree is `data_beside` in the program's folder (empty: the folder).
  std::vector<std::string> starter_files;
  std::string data_beside;
};

// The suite's version, e.g. "0.9.0".
std::string_view suite_version();
// "korvel 0.9.0 (the Velmora disk)".
std::string version_text(const ProgramInfo& info);
// What --help prints: the summary, the command line, what it does, its files and, for a
// program of the platform, the settings it reads from the environment.
std::string help_text(const ProgramInfo& info);

// For a program started bare: no words means run it (nullopt); "--help" or "--version"
// alone prints to standard output and gives 0; any other word is refused with the help
// text on standard error and 2.
std::optional<int> answer_command_line(int argc, char** argv, const ProgramInfo& info);
// For a program with a command line of its own: only "--help" or "--version" as the one
// word is answered (0); anything else is left to the program (nullopt).
std::optional<int> answer_help_or_version(int argc, char** argv, const ProgramInfo& info);

// The folder of the running executable.
std::filesystem::path program_dir();

// Where a program's companion files may be, in the order they are searched: `beside` in the
// program's folder (the build tree puts them there; empty means the folder itself), the
// share folder of the prefix the program is installed in (../share/NAME from it), and the
// share folder of the prefix the suite was configured for, when that is another one.
std::vector<std::filesystem::path> data_dir_candidates(std::string_view name,
                                                       std::string_view beside,
                                                       const std::filesystem::path& program_dir);

struct DataDir {
  std::optional<std::filesystem::path> dir;  // the first candidate that holds the files
  std::vector<std::filesystem::path> tried;  // every candidate, in order
};
// The first candidate that is a folder holding the entry `holds` (any entry when empty).
DataDir find_data_dir(std::string_view name, std::string_view beside,
                      const std::filesystem::path& program_dir, std::string_view holds = {});
// "no data folder with pictures; looked in A, B, C".
std::string data_dir_missing(std::string_view holds, const DataDir& d);

// The per-user folder of a program: $XDG_DATA_HOME/velmora/NAME, with ~/.local/share for an
// unset or relative XDG_DATA_HOME; nullopt when neither gives an absolute folder.
std::optional<std::filesystem::path> user_folder(std::string_view name, const char* xdg_data_home,
                                                 const char* home);
// Enters the folder named by PC_FOLDER: unset or empty stays in the current folder, "user"
// enters the program's per-user folder, creating it (mode 0700) and copying the starter
// files from the data folder when it is new. The setting is removed from the environment
// afterwards, so child programs work in this folder too. Returns an error message, empty
// when the program may start; notes (a starter file not found) go to `notes`.
std::string enter_program_folder(const ProgramInfo& info, std::string& notes);

}  // namespace pc
