/*
 * Bridges host folders and DOS names, and host errors and PC error numbers. find_entry and
 * list_files both walk the folder through each_entry and compare entries by canonical_name, so the
 * walk passes over host names that do not fit 8.3. Failures go with their errno to raise_errno,
 * which maps the value through error_for_errno and throws. No listing is cached, so results follow
 * changes on the disk.
 */
#include "files/host_dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "files/dos_name.h"
#include "platform/errors.h"

namespace pc::files {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Calls fn(host_name) for every entry of dir except "." and ".."; false when unreadable.
template <typename Fn>
bool each_entry(const std::filesystem::path& dir, Fn fn) {
  // The unique_ptr closes the directory on every way out, also when fn throws.
  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.c_str()));
  if (!d) return false;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    fn(std::string(n));
  }
  return true;
}

}  // namespace

bool is_host_file(const std::filesystem::path& p) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts as a file and a dangling link
  // does not.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_host_dir(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> find_entry(const std::filesystem::path& dir, std::string_view typed,
                                      std::string_view canonical) {
  struct stat st {};
  std::string exact(typed);
  while (!exact.empty() && exact.front() == ' ') exact.erase(exact.begin());
  while (!exact.empty() && exact.back() == ' ') exact.pop_back();
  // A hit here spares the walk over the folder. Folders are found too, so callers that need a
  // regular file have to test for that themselves.
  if (::stat((dir / exact).c_str(), &st) == 0) return exact;
  std::optional<std::string> best;
  each_entry(dir, [&](std::string host) {
    auto c = canonical_name(host);
    if (!c || *c != canonical) return;
    // readdir promises no order, so the smallest host name is kept: "A.TXT" wins over "a.txt",
    // because capitals come first in byte order.
    if (!best || host < *best) best = std::move(host);
  });
  return best;
}

std::vector<DirEntry> list_files(const std::filesystem::path& dir) {
  std::vector<DirEntry> out;
  bool ok = each_entry(dir, [&](std::string host) {
    auto c = canonical_name(host);
    if (!c || !is_host_file(dir / host)) return;
    out.push_back(DirEntry{std::move(*c), std::move(host)});
  });
  if (!ok) raise_errno(errno, dir, dir.string());
  // The host name breaks ties because std::unique keeps the first of equal neighbours. The
  // survivor is thus the same host file that the walk in find_entry would pick.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_name < b.host_name;
  });
  out.erase(
      std::unique(out.begin(), out.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.dos_name == b.dos_name; }),
      out.end());
  return out;
}

int error_for_errno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    case EIO:
      return kDeviceIOError;
    case EBADF:
      return kBadFileNumber;
    default:  // EACCES, EPERM, EISDIR, EEXIST, ...
      return kPathFileAccessError;
  }
}

void raise_errno(int err, const std::filesystem::path& dir, const std::string& what) {
  int code = error_for_errno(err);
  // The system reports ENOENT for a missing file and for a missing folder alike, so the folder
  // itself is looked up. That may change errno, which is why err is tested instead.
  if (err == ENOENT && !is_host_dir(dir)) code = kPathNotFound;
  throw RuntimeError(code, what);
}

}  // namespace pc::files
