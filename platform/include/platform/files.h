#pragma once
// DOS files in the current directory. Names are 8.3 names without a path part, found
// without regard to case and created in upper case. Text files are read and written line by
// line, random files in fixed-size records, binary files by offset. Every failure raises
// RuntimeError with the PC's error number (53 file not found, 64 bad file name, 58 file
// already exists, 61 disk full, 62 input past end, 75 access error, 76 path not found, ...).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

// True for an 8.3 name ("KORVEL.SET", "a.") without path part or forbidden characters.
bool valid_dos_name(std::string_view name);
// DOS wildcard match of an 8.3 name: "*" fills the rest of its part with "?", "?" matches
// one character, or none at the end of a part; case does not matter.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// One open file. Move-only; the destructor closes it. A closed handle raises error 52.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(FileHandle&& o) noexcept;
  FileHandle& operator=(FileHandle&& o) noexcept;
  ~FileHandle();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }  // DOS name it was opened by
  uint64_t length() const;                           // bytes in the file now
  void close();

 protected:
  FileHandle(int fd, std::string name, bool writable);
  int fd() const;  // error 52 when closed
  void require_writable() const;
  int fd_ = -1;
  bool writable_ = false;
  std::string name_;
};

namespace files {
class LineBuffer;
}

// A text file opened for input. A line ends at CR (a following LF is skipped) or at a lone
// LF; the EOF marker 1Ah ends the file. Lines longer than 32767 bytes come in pieces.
class TextReader : public FileHandle {
 public:
  TextReader();
  TextReader(TextReader&&) noexcept;
  TextReader& operator=(TextReader&&) noexcept;
  ~TextReader();
  bool at_end();            // no line left
  std::string read_line();  // error 62 at the end

 private:
  friend class Files;
  TextReader(int fd, std::string name);
  void fill();
  std::unique_ptr<files::LineBuffer> lines_;
};

// A text file opened for output or appending. Bytes go to the file at once.
class TextWriter : public FileHandle {
 public:
  TextWriter() = default;
  void write(std::string_view bytes);      // exactly these bytes
  void write_line(std::string_view line);  // the line, then CR LF

 private:
  friend class Files;
  using FileHandle::FileHandle;
};

// A random-access file of fixed-size records numbered from 1 (error 63 below 1).
class RecordFile : public FileHandle {
 public:
  RecordFile() = default;
  size_t record_length() const { return len_; }
  std::vector<uint8_t> read(int64_t n) const;  // zero-filled past the end of the file
  // Writes record n; shorter data is zero-filled, longer data is error 59.
  void write(int64_t n, std::span<const uint8_t> data);
  int64_t count() const;  // records in the file, a partial last one included

 private:
  friend class Files;
  RecordFile(int fd, std::string name, bool writable, size_t len);
  uint64_t offset(int64_t n) const;
  size_t len_ = 0;
};

// A file opened for binary access at 0-based byte offsets.
class BinaryFile : public FileHandle {
 public:
  BinaryFile() = default;
  std::vector<uint8_t> read(uint64_t offset, size_t n) const;  // fewer bytes at the end
  void write(uint64_t offset, std::span<const uint8_t> data);

 private:
  friend class Files;
  using FileHandle::FileHandle;
};

// Who may read a file that is created or rewritten: everyone the umask lets, or only the
// owner (mode 0600, also forced on an existing file).
enum class Privacy { kShared, kOwnerOnly };

class Files {
 public:
  explicit Files(Machine& m);
  // The folder that stands for the current directory; the process's own by default.
  void set_directory(std::filesystem::path dir) { dir_ = std::move(dir); }
  const std::filesystem::path& directory() const { return dir_; }
  // The host file a DOS name means: the existing entry found without regard to case, else
  // the upper-case name. Error 64 for a bad name.
  std::filesystem::path host_path(std::string_view name) const;

  TextReader open_input(std::string_view name) const;  // error 53 when absent
  TextWriter open_output(std::string_view name, Privacy p = Privacy::kShared);  // replaces
  TextWriter open_append(std::string_view name, Privacy p = Privacy::kShared);  // creates
  RecordFile open_random(std::string_view name, size_t record_length);          // creates
  BinaryFile open_binary(std::string_view name);                                // creates

  std::vector<uint8_t> read_all(std::string_view name) const;
  std::vector<uint8_t> read_bytes(std::string_view name, uint64_t offset, size_t n) const;
  void write_all(std::string_view name, std::span<const uint8_t> bytes,
                 Privacy p = Privacy::kShared);
  // Saves a whole file safely: the bytes go to a hidden temporary file beside it, which
  // takes the file's place only once written and flushed. When anything fails (61 on a full
  // disk) the temporary is removed and the file is left as it was. An existing file keeps
  // its spelling and, when shared, its permissions, and is refused (75) when not writable;
  // a link is followed.
  void replace_all(std::string_view name, std::span<const uint8_t> bytes,
                   Privacy p = Privacy::kShared);
  // replace_all for a file named by its host path, in any folder and by any name (a file
  // a setting names); errors name the file's last part.
  void replace_host_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         Privacy p = Privacy::kShared);
  // Removes the hidden temporaries that saves of `name` by replace_all left behind when
  // their process was killed before the rename: those of a process that is gone, and this
  // process's own (it saves nothing while it calls this). Those of a save that another
  // running process makes stay. Nothing is reported; bad name: error 64.
  void remove_stale_temporaries(std::string_view name);

  // Adds bytes to the end of a file (created when absent) as one piece: when anything fails
  // (61 on a full disk) the file gets its old length and content back, and a file this call
  // created is removed, so none of the bytes stay. As with open_append, an EOF marker at the
  // end gives its place to the new bytes.
  void append_all(std::string_view name, std::span<const uint8_t> bytes,
                  Privacy p = Privacy::kShared);

  bool exists(std::string_view name) const;      // false for a bad name too
  uint64_t length(std::string_view name) const;  // error 53 when absent
  // Names of the files matching a pattern, upper case, sorted; bad pattern: error 64.
  std::vector<std::string> find(std::string_view pattern) const;
  void rename(std::string_view from, std::string_view to);  // 53, 58 when `to` exists
  void remove(std::string_view pattern);                    // KILL; 53 when none matches

 private:
  [[maybe_unused]] Machine& m_;
  std::filesystem::path dir_ = ".";
};

}  // namespace pc
