/*
 * Opens terrain files from a host directory under their DOS names. HostDirectory::open refuses
 * names that are not plain, resolves the rest through find_file_nocase and wraps the descriptor in
 * a HostBlockFile, which closes it when destroyed. find_terrain_dir picks a directory with the
 * same lookup, so it accepts the spellings that open accepts later.
 */
#include "skyrun/terrain/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/program_info.h"
#include "skyrun/terrain/terrain_format.h"

namespace skyrun {
namespace {

// Sole owner of the descriptor: a copy would make two destructors close the same number.
class HostBlockFile : public BlockFile {
 public:
  explicit HostBlockFile(int fd) : fd_(fd) {}
  ~HostBlockFile() override { ::close(fd_); }
  HostBlockFile(const HostBlockFile&) = delete;
  HostBlockFile& operator=(const HostBlockFile&) = delete;

  bool read(uint32_t offset, uint8_t* dst, size_t n) override {
    size_t done = 0;
    // pread may deliver fewer bytes than asked, so each pass continues where the last one stopped.
    // The explicit offset leaves the descriptor's file position out of play.
    while (done < n) {
      ssize_t got = ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset) + done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;  // error, or the file ends before n bytes
      done += static_cast<size_t>(got);
    }
    return true;
  }

  uint64_t size() override {
    struct stat st {};
    // A failed fstat counts as an empty file, which the length checks on overview and shadow files
    // then refuse.
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
  }

 private:
  int fd_;
};

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool equal_nocase(std::string_view x, std::string_view y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (lower_ascii(x[i]) != lower_ascii(y[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> find_file_nocase(const std::filesystem::path& dir,
                                                      std::string_view dos_name) {
  // The error_code overloads keep a missing directory from throwing: the iterator starts at its
  // end and the result is nullopt.
  std::error_code ec;
  auto exact = dir / std::string(dos_name);
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  std::optional<std::filesystem::path> found;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (equal_nocase(it->path().filename().string(), dos_name)) {
      // Several spellings of one name: take the first in name order, so the choice is stable.
      if (!found || it->path() < *found) found = it->path();
    }
  }
  return found;
}

std::unique_ptr<BlockFile> HostDirectory::open(std::string_view dos_name) {
  // A DOS name is a plain name in this directory, never a path.
  if (dos_name.empty() ||
      dos_name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
      dos_name == "." || dos_name == "..") {
    return nullptr;
  }
  auto path = find_file_nocase(dir_, dos_name);
  if (!path) return nullptr;
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<HostBlockFile>(fd);
}

std::vector<std::filesystem::path> terrain_search_dirs(const std::filesystem::path& program_dir) {
  std::vector<std::filesystem::path> out{std::filesystem::path(".")};
  for (auto& dir : pc::data_dir_candidates("skyrun", "keldor-data", program_dir))
    out.push_back(std::move(dir));
  return out;
}

std::optional<std::filesystem::path> find_terrain_dir(std::span<const std::filesystem::path> dirs) {
  // Only the presence of both names counts here, so empty files qualify; init_terrain checks the
  // contents.
  for (const auto& dir : dirs) {
    if (find_file_nocase(dir, kDetailFile) && find_file_nocase(dir, kOverviewFile)) return dir;
  }
  return std::nullopt;
}

}  // namespace skyrun
