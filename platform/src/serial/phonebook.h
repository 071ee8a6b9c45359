#pragma once
// The modem emulator's phonebook: telephone numbers and the hosts they reach, read from a
// file in the format of formats/phonebook.h (NUMBER HOST:PORT [telnet] [SPEED] [# NAME]), or
// the built-in numbers of the service. Numbers match when their digits match.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/phonebook.h"

namespace pc::serial {

using formats::dial_digits;

struct PhoneEntry {
  std::string digits;  // the number's digits only
  std::string host;
  int port = 0;
  bool telnet = false;
  uint32_t speed = 0;    // bit/s of the answering modem, 0 = as fast as the caller
  bool service = false;  // one of the service's own numbers, answered on this machine
};

class Phonebook {
 public:
  // The service's numbers, reaching the demo service on 127.0.0.1:6401, and the local node
  // of its dial-out network, 555-0177, on 127.0.0.1:6402.
  static Phonebook builtin();
  // Parses the text of a phonebook file; throws std::runtime_error naming `source` and the
  // first bad line.
  static Phonebook parse(const std::string& text, const std::string& source = "PC_PHONEBOOK");
  // The same, skipping the lines that do not read; each is named in `skipped`.
  static Phonebook parse_skipping(const std::string& text, const std::string& source,
                                  std::vector<std::string>& skipped);
  // Reads a file; throws std::runtime_error when it cannot be read. With `skipped`, bad
  // lines are skipped and named there; without, the first one throws.
  static Phonebook load(const std::filesystem::path& path,
                        const std::string& source = "PC_PHONEBOOK",
                        std::vector<std::string>* skipped = nullptr);

  std::optional<PhoneEntry> find(const std::string& number) const;
  const std::vector<PhoneEntry>& entries() const { return entries_; }

 private:
  static Phonebook read(const std::string& text, const std::string& source,
                        std::vector<std::string>* skipped);
  std::vector<PhoneEntry> entries_;
};

// Where the modem's phonebook comes from: a fixed book, or a file that is read again when it
// has changed since it was last read (looked at before every dial), so that entries added
// while the machine runs dial by their numbers.
class PhonebookSource {
 public:
  PhonebookSource(Phonebook fixed) : book_(std::move(fixed)) {}  // NOLINT: a fixed book
  // `locate` gives the file's path each time it is looked at. A `required` file (the one
  // PC_PHONEBOOK names) must be there and read at the start; one that is not required
  // leaves the built-in numbers in place while it is absent. A required file must read
  // cleanly at the start (std::runtime_error otherwise). Otherwise the lines that do not
  // read are skipped and named on standard error, and a file that cannot be read at all
  // keeps the book read before (at the start the built-in one).
  PhonebookSource(std::function<std::filesystem::path()> locate, std::string source, bool required);

  // The book as the file is now.
  const Phonebook& current();

 private:
  struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
      return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
             mtime.tv_nsec == o.mtime.tv_nsec;
    }
  };
  // Reads the file when it changed; `start` makes a bad file an error.
  void refresh(bool start);

  Phonebook book_;
  std::function<std::filesystem::path()> locate_;
  std::string source_;
  bool required_ = false;
  std::optional<Stamp> seen_;  // the file as last looked at (read or not); none: absent
};

// True for the digits of one of the service's numbers (local, 617- or 1-617- form).
bool service_number(const std::string& digits);

}  // namespace pc::serial
