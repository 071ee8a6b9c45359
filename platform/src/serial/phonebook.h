#pragma once
// The modem emulator's phonebook: telephone numbers and the hosts they reach. A file has one
// entry a line, "NUMBER HOST:PORT [telnet] [SPEED]"; blank lines and lines starting with "#"
// are ignored. Numbers match when their digits match (blanks, hyphens, parentheses ignored).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc::serial {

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
  // Parses the text of a phonebook file; throws std::runtime_error naming the bad line.
  static Phonebook parse(const std::string& text);
  // Reads a file (PC_PHONEBOOK); throws std::runtime_error when it cannot be read.
  static Phonebook load(const std::string& path);

  std::optional<PhoneEntry> find(const std::string& number) const;
  const std::vector<PhoneEntry>& entries() const { return entries_; }

 private:
  std::vector<PhoneEntry> entries_;
};

// True for the digits of one of the service's numbers (local, 617- or 1-617- form).
bool service_number(const std::string& digits);

// The digits of a dialled number; empty when the text holds anything but digits and the
// characters a number is written or dialled with (blanks - ( ) + , W w ! @ * #... as such).
std::string dial_digits(const std::string& text);

}  // namespace pc::serial
