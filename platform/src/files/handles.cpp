// Open files: the handle that owns a host file descriptor, and the text, record and binary
// access built on it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "files/host_dir.h"
#include "files/io.h"
#include "files/line_buffer.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace pc {

// --- FileHandle

FileHandle::FileHandle(int fd, std::string name, bool writable)
    : fd_(fd), writable_(writable), name_(std::move(name)) {}

// The source gives up the descriptor, so that its destructor does not close the one this object
// now owns.
FileHandle::FileHandle(FileHandle&& o) noexcept
    : fd_(o.fd_), writable_(o.writable_), name_(std::move(o.name_)) {
  o.fd_ = -1;
}

// Closes the descriptor held so far before taking over the other one. The self test matters:
// without it close() would drop the very descriptor being assigned.
FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    writable_ = o.writable_;
    name_ = std::move(o.name_);
    o.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  close();
}

void FileHandle::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The classes below reach the descriptor through this check, so a closed or moved-from handle
// raises kBadFileNumber instead of passing -1 to the system.
int FileHandle::fd() const {
  if (fd_ < 0) throw RuntimeError(kBadFileNumber, name_);
  return fd_;
}

void FileHandle::require_writable() const {
  // Called for its check alone: a closed handle is reported as closed, not as read-only.
  fd();
  if (!writable_) throw RuntimeError(kPathFileAccessError, name_ + ": opened for reading only");
}

uint64_t FileHandle::length() const {
  struct stat st {};
  if (::fstat(fd(), &st) != 0) throw RuntimeError(files::error_for_errno(errno), name_);
  return uint64_t(st.st_size);
}

// --- TextReader

TextReader::TextReader() = default;
// Destroying lines_ needs the complete LineBuffer type, which line_buffer.h brings in above, so
// these members are defaulted here.
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() = default;

TextReader::TextReader(int fd, std::string name)
    : FileHandle(fd, std::move(name), false), lines_(std::make_unique<files::LineBuffer>()) {}

void TextReader::fill() {
  char chunk[4096];
  size_t n = files::read_some(fd(), chunk, sizeof chunk, name_);
  // Zero bytes mean the end of the file and must reach the buffer as finish(); otherwise at_end
  // and read_line would go on asking for data.
  if (n == 0)
    lines_->finish();
  else
    lines_->feed(std::string_view(chunk, n));
}

// May have to read from the file to find the answer. What it reads stays in lines_ for the next
// read_line, so no text is lost by asking.
bool TextReader::at_end() {
  fd();
  for (;;) {
    auto r = lines_->peek();
    if (r != files::LineBuffer::Result::kNeedData) return r == files::LineBuffer::Result::kEnd;
    fill();
  }
}

std::string TextReader::read_line() {
  fd();
  std::string line;
  for (;;) {
    auto r = lines_->next(line);
    if (r == files::LineBuffer::Result::kLine) return line;
    if (r == files::LineBuffer::Result::kEnd) throw RuntimeError(kInputPastEnd, name_);
    fill();
  }
}

// --- TextWriter

void TextWriter::write(std::string_view bytes) {
  require_writable();
  files::write_all_at(fd(), -1, bytes.data(), bytes.size(), name_);
}

void TextWriter::write_line(std::string_view line) {
  // The line and its CR LF are joined first, so that both go out through a single write().
  std::string s(line);
  s += "\r\n";
  write(s);
}

// --- RecordFile

RecordFile::RecordFile(int fd, std::string name, bool writable, size_t len)
    : FileHandle(fd, std::move(name), writable), len_(len) {}

// Records count from 1: with a length of 128, record 3 starts at byte 256. The 32-bit limit on n
// keeps the product far inside 64 bits for record lengths up to 32767.
uint64_t RecordFile::offset(int64_t n) const {
  if (n < 1 || n > std::numeric_limits<int32_t>::max())
    throw RuntimeError(kBadRecordNumber, name_ + ": record " + std::to_string(n));
  return uint64_t(n - 1) * len_;
}

std::vector<uint8_t> RecordFile::read(int64_t n) const {
  std::vector<uint8_t> rec(len_, 0);
  uint64_t at = offset(n);
  files::read_at(fd(), at, rec.data(), rec.size(), name_);  // the rest stays zero
  return rec;
}

// Shorter data is padded with zeros to the full record, so no bytes of the old record remain
// behind it. Data that is too long is refused before anything is written.
void RecordFile::write(int64_t n, std::span<const uint8_t> data) {
  if (data.size() > len_) throw RuntimeError(kBadRecordLength, name_);
  uint64_t at = offset(n);
  require_writable();
  std::vector<uint8_t> rec(len_, 0);
  std::copy(data.begin(), data.end(), rec.begin());
  files::write_all_at(fd(), int64_t(at), rec.data(), rec.size(), name_);
}

int64_t RecordFile::count() const {
  // Rounds up, so a partial record at the end counts: 300 bytes in records of 128 give (300 + 127)
  // / 128 = 3.
  return int64_t((length() + len_ - 1) / len_);
}

// --- BinaryFile

std::vector<uint8_t> BinaryFile::read(uint64_t offset, size_t n) const {
  uint64_t len = length();
  // Cut to what the file holds before allocating: asking for 100 bytes at offset 950 of a
  // 1000-byte file allocates 50. A huge n therefore costs no more memory than the file has bytes
  // left.
  size_t avail = offset >= len ? 0 : size_t(std::min<uint64_t>(n, len - offset));
  std::vector<uint8_t> out(avail);
  out.resize(files::read_at(fd(), offset, out.data(), avail, name_));
  return out;
}

void BinaryFile::write(uint64_t offset, std::span<const uint8_t> data) {
  require_writable();
  // write_all_at takes a signed offset and reads a negative one as "at the file position", so a
  // value that would turn negative in the cast has to be refused first.
  if (offset > uint64_t(std::numeric_limits<int64_t>::max()))
    throw RuntimeError(kBadRecordNumber, name_);
  files::write_all_at(fd(), int64_t(offset), data.data(), data.size(), name_);
}

}  // namespace pc
