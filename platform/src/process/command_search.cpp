/*
 * Finds the host program for a command typed in the DOS manner. A line is split into words, the
 * first word becomes one or two canonical upper-case names, and find_executable looks for each in
 * the folders that search_dirs lists. Comparing canonical names lets a file match in any mixture
 * of cases. host_program is the separate way for COMSPEC and SHELL values, which are host names
 * and must match exactly.
 */
#include "process/command_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "files/dos_name.h"
#include "platform/process.h"

namespace pc::proc {
namespace {

bool executable_file(const std::filesystem::path& p) {
  struct stat st {};
  // A folder can pass the X_OK test too, hence the check for a regular file. stat follows links,
  // so a link to a program counts.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

std::vector<std::string> command_names(std::string_view word) {
  auto canon = files::canonical_name(word);
  if (!canon) return {};
  std::vector<std::string> out;
  size_t dot = canon->find('.');
  if (dot != std::string::npos) {
    std::string ext = canon->substr(dot + 1);
    // Host programs often carry no extension, so the bare name goes first. Another extension, as
    // in NOTES.TXT, gives just the one name.
    if (ext == "EXE" || ext == "COM" || ext == "BAT") out.push_back(canon->substr(0, dot));
  }
  out.push_back(*canon);
  return out;
}

std::optional<std::filesystem::path> find_executable(const std::filesystem::path& dir,
                                                     std::string_view canonical) {
  std::filesystem::path low = dir / lower(canonical);
  // A hit here spares reading the folder.
  if (executable_file(low)) return low;
  std::vector<std::string> spellings;
  // A folder that cannot be opened leaves the list empty and counts as not holding the program.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      auto c = files::canonical_name(e->d_name);
      if (c && *c == canonical) spellings.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  // readdir promises no order, so sorting makes the choice repeatable: Vplay comes before vPlay,
  // as capitals sort first.
  std::sort(spellings.begin(), spellings.end());
  for (const auto& s : spellings)
    if (executable_file(dir / s)) return dir / s;
  return std::nullopt;
}

std::vector<std::filesystem::path> path_dirs(const char* path_var) {
  std::vector<std::filesystem::path> out;
  std::string_view rest = path_var ? path_var : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    // With no colon left, the count is npos and the entry is all of the rest. "/bin::/usr/bin"
    // gives /bin and /usr/bin.
    std::string_view entry = rest.substr(0, colon);
    if (!entry.empty()) out.emplace_back(std::string(entry));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return out;
}

std::vector<std::filesystem::path> search_dirs(const std::filesystem::path& cwd,
                                               const std::string& program_dir,
                                               const char* path_var) {
  // The current directory leads, as under DOS, so a program there hides one of the same name on
  // PATH.
  std::vector<std::filesystem::path> out{cwd};
  if (!program_dir.empty()) out.emplace_back(program_dir);
  for (auto& d : path_dirs(path_var)) out.push_back(std::move(d));
  return out;
}

std::optional<std::filesystem::path> host_program(const char* value, const char* path_var) {
  if (!value || !*value) return std::nullopt;
  std::string_view v = value;
  if (v.find('/') != std::string_view::npos) {
    // A value with a slash must be absolute; "bin/sh" is refused, not resolved against the current
    // directory.
    if (v.front() == '/' && executable_file(value)) return std::filesystem::path(value);
    return std::nullopt;
  }
  // A backslash or colon marks a DOS path, which names nothing on the host.
  if (v.find_first_of("\\:") != std::string_view::npos) return std::nullopt;
  for (const auto& dir : path_dirs(path_var)) {
    if (executable_file(dir / value)) return dir / value;
  }
  return std::nullopt;
}

bool is_suite_program(const std::filesystem::path& program) {
  std::string name = lower(program.filename().string());
  return name == "korvel" || name == "pxldraw" || name == "skyrun" || name == "pcdemo";
}

}  // namespace pc::proc

namespace pc {

// Quotes have no special meaning: the line a "b c" gives the three words a, "b and c".
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    // A NUL cannot travel inside an argument, so it separates words like a blank.
    if (c == ' ' || c == '\t' || c == '\0') {
      // Runs of blanks add no empty words. The clear is needed because a moved-from string has no
      // specified content.
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // The last word has no separator after it to push it.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace pc
