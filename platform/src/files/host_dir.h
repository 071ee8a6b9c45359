#pragma once
// The host folder behind the DOS current directory: entries found by their DOS name
// without regard to case, the entries that DOS can see, and host errors as DOS errors.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::files {

// The host entry (file or folder) whose name has the canonical DOS name `canonical`. The
// spelling `typed` wins when it exists; otherwise the first match in byte order, so the
// choice among "a.txt" and "A.TXT" is stable. nullopt when there is none.
std::optional<std::string> find_entry(const std::filesystem::path& dir, std::string_view typed,
                                      std::string_view canonical);

// The regular files of `dir` whose names are valid 8.3 names: (canonical name, host name),
// sorted by canonical name, one entry per canonical name. Error 76 when `dir` is unreadable.
struct DirEntry {
  std::string dos_name;
  std::string host_name;
};
std::vector<DirEntry> list_files(const std::filesystem::path& dir);

// The PC's error number for a host errno.
int error_for_errno(int err);
// Raises RuntimeError for errno `err`; a missing folder gives 76 rather than 53.
[[noreturn]] void raise_errno(int err, const std::filesystem::path& dir, const std::string& what);

bool is_host_file(const std::filesystem::path& p);
bool is_host_dir(const std::filesystem::path& p);

}  // namespace pc::files
