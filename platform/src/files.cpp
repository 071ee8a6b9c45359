// DOS files in the current directory: opening by 8.3 name, whole-file helpers, directory
// search, rename and delete.
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/dos_name.h"
#include "files/host_dir.h"
#include "files/io.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace pc {
namespace {

constexpr mode_t kSharedMode = 0666;  // narrowed by the umask
constexpr mode_t kOwnerMode = 0600;
constexpr size_t kMaxRecordLength = 32767;
constexpr uint8_t kEofMark = 0x1A;

// A DOS name and the host file it stands for.
struct Resolved {
  std::string dos_name;
  std::filesystem::path path;
  bool found = false;
};

Resolved resolve(const std::filesystem::path& dir, std::string_view name) {
  Resolved r;
  r.dos_name = files::checked_name(name);
  auto entry = files::find_entry(dir, name, r.dos_name);
  r.found = entry.has_value();
  r.path = dir / (entry ? *entry : r.dos_name);
  return r;
}

[[noreturn]] void fail(const std::filesystem::path& dir, const Resolved& r) {
  files::raise_errno(errno, dir, r.dos_name);
}

// Opens an existing file for reading; a folder of that name is no file.
int open_existing(const std::filesystem::path& dir, const Resolved& r) {
  if (!r.found) {
    errno = ENOENT;
    fail(dir, r);
  }
  int fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(dir, r);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw RuntimeError(kPathFileAccessError, r.dos_name);
  }
  return fd;
}

// Opens for writing with O_CREAT; a private file gets mode 0600 even when it existed.
int open_for_writing(const std::filesystem::path& dir, const Resolved& r, int flags, Privacy p) {
  mode_t mode = p == Privacy::kOwnerOnly ? kOwnerMode : kSharedMode;
  int fd = ::open(r.path.c_str(), flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) fail(dir, r);
  if (p == Privacy::kOwnerOnly && ::fchmod(fd, kOwnerMode) != 0) {
    int err = errno;
    ::close(fd);
    errno = err;
    fail(dir, r);
  }
  return fd;
}

// Read and write when allowed, else read only (as OPEN does without an ACCESS clause).
int open_read_write(const std::filesystem::path& dir, const Resolved& r, bool& writable) {
  writable = true;
  int fd = ::open(r.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kSharedMode);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) && r.found) {
    writable = false;
    fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) fail(dir, r);
  return fd;
}

std::vector<uint8_t> read_range(int fd, uint64_t offset, size_t n, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw RuntimeError(files::error_for_errno(errno), name);
  uint64_t len = uint64_t(st.st_size);
  size_t avail = offset >= len ? 0 : size_t(std::min<uint64_t>(n, len - offset));
  std::vector<uint8_t> out(avail);
  out.resize(files::read_at(fd, offset, out.data(), avail, name));
  return out;
}

// The file a whole-file save replaces: the entry found, through a link to where it points.
std::filesystem::path save_target(const Resolved& r) {
  std::filesystem::path target = r.path;
  if (r.found) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (!ec) target = real;
  }
  return target;
}

// The hidden temporaries of a save of `target` are named "." + its name + "." + the saving
// process's id + "." + an attempt number. The process id of one such name, or 0.
pid_t temporary_owner(const std::string& entry, const std::string& target_name) {
  const std::string stem = "." + target_name + ".";
  if (entry.size() <= stem.size() || entry.compare(0, stem.size(), stem) != 0) return 0;
  std::string_view rest = std::string_view(entry).substr(stem.size());
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return 0;
  auto digits = [](std::string_view d) {
    return d.size() <= 9 && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(rest.substr(0, dot)) || !digits(rest.substr(dot + 1))) return 0;
  return pid_t(std::stol(std::string(rest.substr(0, dot))));
}

// Closes a descriptor when the scope ends.
struct FdGuard {
  int fd;
  ~FdGuard() { ::close(fd); }
};

// Saves a whole file through a hidden temporary beside it (Files::replace_all).
void replace_resolved(const std::filesystem::path& dir, const Resolved& r,
                      std::span<const uint8_t> bytes, Privacy p);

}  // namespace

Files::Files(Machine& m) : m_(m) {}

std::filesystem::path Files::host_path(std::string_view name) const {
  return resolve(dir_, name).path;
}

TextReader Files::open_input(std::string_view name) const {
  Resolved r = resolve(dir_, name);
  return TextReader(open_existing(dir_, r), r.dos_name);
}

TextWriter Files::open_output(std::string_view name, Privacy p) {
  Resolved r = resolve(dir_, name);
  return TextWriter(open_for_writing(dir_, r, O_WRONLY | O_TRUNC, p), r.dos_name, true);
}

TextWriter Files::open_append(std::string_view name, Privacy p) {
  Resolved r = resolve(dir_, name);
  int fd = open_for_writing(dir_, r, O_RDWR | O_APPEND, p);
  // Text written after an EOF marker would be invisible to every reader: drop the marker.
  struct stat st {};
  uint8_t last = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 &&
      last == kEofMark) {
    if (::ftruncate(fd, st.st_size - 1) != 0) {
      int err = errno;
      ::close(fd);
      errno = err;
      fail(dir_, r);
    }
  }
  return TextWriter(fd, r.dos_name, true);
}

RecordFile Files::open_random(std::string_view name, size_t record_length) {
  if (record_length == 0 || record_length > kMaxRecordLength)
    throw RuntimeError(kBadRecordLength, std::string(name));
  Resolved r = resolve(dir_, name);
  bool writable = true;
  int fd = open_read_write(dir_, r, writable);
  return RecordFile(fd, r.dos_name, writable, record_length);
}

BinaryFile Files::open_binary(std::string_view name) {
  Resolved r = resolve(dir_, name);
  bool writable = true;
  int fd = open_read_write(dir_, r, writable);
  return BinaryFile(fd, r.dos_name, writable);
}

std::vector<uint8_t> Files::read_all(std::string_view name) const {
  return read_bytes(name, 0, SIZE_MAX);
}

std::vector<uint8_t> Files::read_bytes(std::string_view name, uint64_t offset, size_t n) const {
  Resolved r = resolve(dir_, name);
  FdGuard g{open_existing(dir_, r)};
  return read_range(g.fd, offset, n, r.dos_name);
}

void Files::write_all(std::string_view name, std::span<const uint8_t> bytes, Privacy p) {
  Resolved r = resolve(dir_, name);
  FdGuard g{open_for_writing(dir_, r, O_WRONLY | O_TRUNC, p)};
  files::write_all_at(g.fd, -1, bytes.data(), bytes.size(), r.dos_name);
}

void Files::replace_all(std::string_view name, std::span<const uint8_t> bytes, Privacy p) {
  replace_resolved(dir_, resolve(dir_, name), bytes, p);
}

void Files::replace_host_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                              Privacy p) {
  Resolved r;
  r.dos_name = path.filename().string();
  r.path = path;
  std::error_code ec;
  r.found = std::filesystem::exists(path, ec);
  std::filesystem::path dir = path.parent_path();
  replace_resolved(dir.empty() ? std::filesystem::path(".") : dir, r, bytes, p);
}

namespace {

void replace_resolved(const std::filesystem::path& dir, const Resolved& r,
                      std::span<const uint8_t> bytes, Privacy p) {
  std::filesystem::path target = save_target(r);
  struct stat old {};
  bool had_file = false;
  if (r.found) {
    if (::stat(target.c_str(), &old) == 0) {
      if (!S_ISREG(old.st_mode)) throw RuntimeError(kPathFileAccessError, r.dos_name);
      // A file its owner made read-only stays refused, as a rewrite in place would be.
      if (::access(target.c_str(), W_OK) != 0) fail(dir, r);
      had_file = true;
    }
  }
  // A leading dot makes the temporary's name no DOS name: no program sees it half written.
  const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid());
  const mode_t mode = p == Privacy::kOwnerOnly ? kOwnerMode : kSharedMode;
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = target.parent_path() / (stem + "." + std::to_string(attempt));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) fail(dir, r);
  }
  auto check = [&](bool ok) {
    if (!ok) throw RuntimeError(files::error_for_errno(errno), r.dos_name);
  };
  try {
    if (p == Privacy::kOwnerOnly) {
      check(::fchmod(fd, kOwnerMode) == 0);
    } else if (had_file) {
      check(::fchmod(fd, old.st_mode & 07777) == 0);
    }
    // The file stays its owner's when someone else (root) saves it. Where that is not
    // allowed the saver owns the new file: its contents matter more than its owner.
    if (had_file && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      }
    }
    files::write_all_at(fd, -1, bytes.data(), bytes.size(), r.dos_name);
    check(::fsync(fd) == 0);
    int closing = fd;
    fd = -1;
    check(::close(closing) == 0);
    check(::rename(temp.c_str(), target.c_str()) == 0);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // The new name reaches the disk too; a folder that cannot be synced keeps the file anyway.
  int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

void Files::append_all(std::string_view name, std::span<const uint8_t> bytes, Privacy p) {
  Resolved r = resolve(dir_, name);
  FdGuard g{open_for_writing(dir_, r, O_RDWR, p)};
  struct stat st {};
  if (::fstat(g.fd, &st) != 0) fail(dir_, r);
  const off_t old_length = st.st_size;
  uint8_t last = 0;
  const bool marker =
      old_length > 0 && ::pread(g.fd, &last, 1, old_length - 1) == 1 && last == kEofMark;
  try {
    files::write_all_at(g.fd, marker ? old_length - 1 : old_length, bytes.data(), bytes.size(),
                        r.dos_name);
    if (::fsync(g.fd) != 0) throw RuntimeError(files::error_for_errno(errno), r.dos_name);
  } catch (...) {
    // Shortening a file needs no room, so the old length comes back even on a full disk.
    if (!r.found) {
      ::unlink(r.path.c_str());
    } else if (::ftruncate(g.fd, old_length) == 0 && marker) {
      (void)::pwrite(g.fd, &kEofMark, 1, old_length - 1);
    }
    throw;
  }
}

void Files::remove_stale_temporaries(std::string_view name) {
  Resolved r = resolve(dir_, name);
  std::filesystem::path target = save_target(r);
  const std::string target_name = target.filename().string();
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  // A folder that cannot be read (or stops being readable) just leaves what it holds.
  for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    pid_t owner = temporary_owner(it->path().filename().string(), target_name);
    std::error_code type_ec;
    if (owner <= 0 || !it->is_regular_file(type_ec)) continue;
    // A process that is gone saves nothing any more; this one is not saving now.
    if (owner == ::getpid() || (::kill(owner, 0) != 0 && errno == ESRCH))
      stale.push_back(it->path());
  }
  for (const auto& p : stale) ::unlink(p.c_str());
}

bool Files::exists(std::string_view name) const {
  auto c = files::canonical_name(name);
  if (!c) return false;
  auto entry = files::find_entry(dir_, name, *c);
  return entry && files::is_host_file(dir_ / *entry);
}

uint64_t Files::length(std::string_view name) const {
  Resolved r = resolve(dir_, name);
  struct stat st {};
  if (!r.found) errno = ENOENT;
  if (!r.found || ::stat(r.path.c_str(), &st) != 0) fail(dir_, r);
  if (!S_ISREG(st.st_mode)) throw RuntimeError(kFileNotFound, r.dos_name);
  return uint64_t(st.st_size);
}

std::vector<std::string> Files::find(std::string_view pattern) const {
  std::string p = files::checked_name(pattern, true);
  std::vector<std::string> out;
  for (auto& e : files::list_files(dir_))
    if (dos_wildcard_match(p, e.dos_name)) out.push_back(std::move(e.dos_name));
  return out;
}

void Files::rename(std::string_view from, std::string_view to) {
  Resolved src = resolve(dir_, from);
  std::string target = files::checked_name(to);
  if (!src.found || !files::is_host_file(src.path)) {
    errno = ENOENT;
    fail(dir_, src);
  }
  if (files::find_entry(dir_, to, target)) throw RuntimeError(kFileAlreadyExists, target);
  std::filesystem::path dst = dir_ / target;
  // The host refuses to replace an entry that appeared meanwhile.
  if (::renameat2(AT_FDCWD, src.path.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) throw RuntimeError(kFileAlreadyExists, target);
  if (errno != EINVAL && errno != ENOSYS) fail(dir_, src);
  // A file system without the no-replace rename: the check above has to do.
  if (::rename(src.path.c_str(), dst.c_str()) != 0) fail(dir_, src);
}

void Files::remove(std::string_view pattern) {
  std::string p = files::checked_name(pattern, true);
  std::vector<std::filesystem::path> doomed;
  if (files::has_wildcards(p)) {
    for (const auto& e : files::list_files(dir_))
      if (dos_wildcard_match(p, e.dos_name)) doomed.push_back(dir_ / e.host_name);
  } else {
    Resolved r = resolve(dir_, pattern);
    if (r.found && files::is_host_file(r.path)) doomed.push_back(r.path);
  }
  if (doomed.empty()) {
    if (!files::is_host_dir(dir_)) throw RuntimeError(kPathNotFound, p);
    throw RuntimeError(kFileNotFound, p);
  }
  for (const auto& path : doomed)
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      files::raise_errno(errno, dir_, path.filename().string());
}

}  // namespace pc
