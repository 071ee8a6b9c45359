/*
 * Gives received files a private folder, then moves them out of it without overwriting. Both the
 * folder and the final names are claimed by simply trying to create them and going on to the next
 * number when one is taken. A move is a hard link followed by an unlink, so a file has a name
 * throughout.
 */
#include "korvel/transfer/lrzsz_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvel {

namespace fs = std::filesystem;

ReceiveFolder::ReceiveFolder(const fs::path& parent) {
  for (int n = 1; n < 1000; ++n) {
    fs::path p = parent / (".korvel-receive-" + std::to_string(n));
    if (::mkdir(p.c_str(), 0700) == 0) {
      path_ = p;
      return;
    }
    // Only a taken name leads to the next number; any other error ends the search with an empty
    // path, which ok() reports.
    if (errno != EEXIST) return;
  }
}

ReceiveFolder::~ReceiveFolder() {
  if (path_.empty()) return;
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string numbered_name(const std::string& name, int n) {
  if (n <= 1) return name;
  size_t dot = name.rfind('.');
  // A leading dot starts no extension: .profile becomes .profile-2, while A.B.TXT with 3 becomes
  // A.B-3.TXT.
  if (dot == 0 || dot == std::string::npos) return name + "-" + std::to_string(n);
  return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

namespace {

std::vector<fs::path> regular_files(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (!e.is_symlink(ec) && e.is_regular_file(ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void hold_files(const fs::path& from, const fs::path& holding) {
  for (const auto& f : regular_files(from)) {
    fs::path second = holding / f.filename();
    std::error_code ec;
    // Both names share one file, so bytes written to it later show under the second name too.
    if (!fs::exists(second, ec)) ::link(f.c_str(), second.c_str());
  }
}

std::vector<LandedFile> land_files(const fs::path& from, const fs::path& to,
                                   const std::vector<std::string>& skip) {
  std::vector<LandedFile> out;
  std::error_code ec;
  for (const auto& f : regular_files(from)) {
    if (std::find(skip.begin(), skip.end(), f.filename().string()) != skip.end()) continue;
    LandedFile l;
    l.name = f.filename().string();
    l.size = fs::file_size(f, ec);
    struct stat st {};
    // The mask keeps only read and write bits: 04755 becomes 0644.
    if (::stat(f.c_str(), &st) == 0) ::chmod(f.c_str(), st.st_mode & 0666);
    // A hard link fails when the name is taken, so no check can race with another writer.
    for (int n = 1; n < 10000; ++n) {
      std::string candidate = numbered_name(l.name, n);
      fs::path target = to / candidate;
      if (::link(f.c_str(), target.c_str()) == 0) {
        l.kept_as = candidate;
        break;
      }
      if (errno != EEXIST) break;
    }
    if (l.kept_as.empty()) continue;  // left in the receive folder, which goes with it
    ::unlink(f.c_str());
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace korvel
