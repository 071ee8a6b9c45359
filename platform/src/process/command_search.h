#pragma once
// Finding the host program that a DOS command names, and telling programs of this suite
// (which open their own window) from console programs.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::proc {

// The canonical names to look for, in order, for a command word: "PXLDRAW.EXE" gives
// PXLDRAW, then PXLDRAW.EXE; "VPLAY" gives VPLAY. Empty for a word that is not a plain
// 8.3 name.
std::vector<std::string> command_names(std::string_view word);

// An executable regular file in `dir` whose name is `canonical` without regard to case:
// the lower-case spelling first, then the first other spelling in byte order.
std::optional<std::filesystem::path> find_executable(const std::filesystem::path& dir,
                                                     std::string_view canonical);

// The folders of a PATH value, in order; empty entries are left out.
std::vector<std::filesystem::path> path_dirs(const char* path_var);

// Folders searched in order: the current directory, the program's own folder (when
// known), then each entry of `path_var` (a PATH value).
std::vector<std::filesystem::path> search_dirs(const std::filesystem::path& cwd,
                                               const std::string& program_dir,
                                               const char* path_var);

// The host program a COMSPEC or SHELL value names: an absolute path to an executable, or
// a bare name found on `path_var`. nullopt for anything else ("C:\COMMAND.COM").
std::optional<std::filesystem::path> host_program(const char* value, const char* path_var);

// True for korvel, pxldraw, skyrun and the platform's demo: programs with their own window.
bool is_suite_program(const std::filesystem::path& program);

}  // namespace pc::proc
