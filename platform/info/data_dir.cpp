// Where a program finds the files that come with it: beside it in the build tree, or in
// the share folder of the prefix it is installed in.
#include "platform/program_info.h"

#ifndef SUITE_BIN_TO_DATA
// Taken relative to the program's own folder: a program in /opt/x/bin looks for NAME in
// /opt/x/share/NAME.
#define SUITE_BIN_TO_DATA "../share"
#endif
#ifndef SUITE_DATA_DIR
// Empty means that no configured folder is added to the candidates.
#define SUITE_DATA_DIR ""
#endif

namespace pc {

// When the link can't be read the answer is ".", so the candidates then depend on the current
// folder.
std::filesystem::path program_dir() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.has_parent_path()) return ".";
  return self.parent_path();
}

// The order is the priority: find_data_dir takes the first match, so data beside the program wins
// over an installed copy.
std::vector<std::filesystem::path> data_dir_candidates(std::string_view name,
                                                       std::string_view beside,
                                                       const std::filesystem::path& program_dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  out.push_back(beside.empty() ? program_dir : program_dir / beside);
  // Folds ".." by text alone, without touching the disk; the comparison below needs both paths in
  // this form to drop a duplicate.
  fs::path installed = (program_dir / SUITE_BIN_TO_DATA / name).lexically_normal();
  out.push_back(installed);
  std::string configured = SUITE_DATA_DIR;
  if (!configured.empty()) {
    fs::path c = (fs::path(configured) / name).lexically_normal();
    if (c != installed) out.push_back(c);
  }
  return out;
}

// Without a match dir stays unset, while tried still lists each candidate for data_dir_missing to
// print.
DataDir find_data_dir(std::string_view name, std::string_view beside,
                      const std::filesystem::path& program_dir, std::string_view holds) {
  DataDir d;
  d.tried = data_dir_candidates(name, beside, program_dir);
  for (const auto& dir : d.tried) {
    // With an error code, a folder that can't be examined counts as no match instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    if (!holds.empty() && !std::filesystem::exists(dir / holds, ec)) continue;
    d.dir = dir;
    break;
  }
  return d;
}

std::string data_dir_missing(std::string_view holds, const DataDir& d) {
  std::string out = "no data folder";
  if (!holds.empty()) {
    out += " with ";
    out += holds;
  }
  out += "; looked in ";
  for (size_t i = 0; i < d.tried.size(); ++i) {
    if (i) out += ", ";
    out += d.tried[i].string();
  }
  return out;
}

}  // namespace pc
