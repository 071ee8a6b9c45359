/*
 * Looks a file up by listing a directory and comparing names without regard to case, so it also
 * works where the file system tells case apart. The name is checked before any directory is read.
 */
#include "korvel/multimedia/picture_files.h"

#include <cctype>
#include <string>

namespace korvel {

namespace {

// Twelve characters hold an 8.3 name with its dot. Path separators and colons fail the character
// test, so a name cannot lead into another directory.
bool plain_name(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
      return false;
  return name.find("..") == std::string_view::npos;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<std::filesystem::path> find_in(const std::filesystem::path& dir,
                                             std::string_view name) {
  std::error_code ec;
  // With `ec` given, a directory that cannot be opened counts as empty instead of throwing here.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec) && same_name(entry.path().filename().string(), name))
      return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_picture_file(std::string_view name,
                                                       const std::filesystem::path& program_dir) {
  if (!plain_name(name)) return std::nullopt;
  if (auto here = find_in(".", name)) return here;
  if (!program_dir.empty()) return find_in(program_dir, name);
  return std::nullopt;
}

}  // namespace korvel
