/*
 * Wraps the POSIX read and write calls so that callers need not handle signals, partial transfers
 * or errno. An interrupted call is started again, and other failures become a RuntimeError with
 * the given name. read_some takes what one call yields, while read_at and write_all_at loop until
 * the count is reached or, when reading, the file ends.
 */
#include "files/io.h"

#include <unistd.h>

#include <cerrno>

#include "files/host_dir.h"
#include "platform/errors.h"

namespace pc::files {

size_t read_some(int fd, void* dst, size_t n, const std::string& name) {
  for (;;) {
    ssize_t got = ::read(fd, dst, n);
    if (got >= 0) return size_t(got);
    if (errno != EINTR) throw RuntimeError(error_for_errno(errno), name);
  }
}

size_t read_at(int fd, uint64_t offset, void* dst, size_t n, const std::string& name) {
  auto* p = static_cast<char*>(dst);
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, p + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw RuntimeError(error_for_errno(errno), name);
    if (got == 0) break;
    done += size_t(got);
  }
  return done;
}

void write_all_at(int fd, int64_t offset, const void* src, size_t n, const std::string& name) {
  const auto* p = static_cast<const char*>(src);
  size_t done = 0;
  while (done < n) {
    // write() moves the file position itself, whereas pwrite() leaves it alone and needs the
    // progress added to the offset.
    ssize_t put = offset < 0 ? ::write(fd, p + done, n - done)
                             : ::pwrite(fd, p + done, n - done, off_t(offset + int64_t(done)));
    if (put < 0 && errno == EINTR) continue;
    // A write that makes no progress has run out of room.
    if (put <= 0) throw RuntimeError(put == 0 ? kDiskFull : error_for_errno(errno), name);
    done += size_t(put);
  }
}

}  // namespace pc::files
