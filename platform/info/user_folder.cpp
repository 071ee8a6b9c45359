// The per-user folder that the desktop entries start a program in (PC_FOLDER=user), so that
// its settings and pictures never land in the root of the home folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/program_info.h"

namespace pc {
namespace {

// Creates every missing folder of `dir` with mode 0700; false with errno set on a failure.
bool make_folders(const std::filesystem::path& dir, bool& created) {
  std::filesystem::path so_far;
  for (const auto& part : dir) {
    so_far /= part;
    struct stat st {};
    if (::stat(so_far.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
      }
      continue;
    }
    if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) return false;
    created = true;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> user_folder(std::string_view name, const char* xdg_data_home,
                                                 const char* home) {
  std::filesystem::path base;
  if (xdg_data_home && xdg_data_home[0] == '/')
    base = xdg_data_home;
  else if (home && home[0] == '/')
    base = std::filesystem::path(home) / ".local" / "share";
  else
    return std::nullopt;
  return base / "velmora" / name;
}

std::string enter_program_folder(const ProgramInfo& info, std::string& notes) {
  const char* setting = std::getenv("PC_FOLDER");
  if (!setting || !*setting) return {};
  if (std::strcmp(setting, "user") != 0)
    return std::string("PC_FOLDER=") + setting + ": expected user";
  auto dir = user_folder(info.name, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!dir) return "PC_FOLDER=user: neither XDG_DATA_HOME nor HOME names a folder";
  bool created = false;
  if (!make_folders(*dir, created) || ::chdir(dir->c_str()) != 0)
    return "PC_FOLDER=user: cannot use " + dir->string() + ": " + std::strerror(errno);
  ::unsetenv("PC_FOLDER");
  if (!created || info.starter_files.empty()) return {};
  for (const auto& file : info.starter_files) {
    auto data = find_data_dir(info.name, info.data_beside, program_dir(), file);
    std::error_code ec;
    if (!data.dir) {
      notes += info.name + ": " + data_dir_missing(file, data) + "\n";
    } else if (!std::filesystem::copy_file(*data.dir / file, *dir / file, ec)) {
      notes += info.name + ": " + file + " not copied into " + dir->string() + ": " + ec.message() +
               "\n";
    }
  }
  return {};
}

}  // namespace pc
