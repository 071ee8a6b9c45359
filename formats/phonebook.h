#pragma once
// The modem emulator's phonebook file, which the modem reads and the terminal's dialing
// directory edits. One entry a line:
//
//   NUMBER HOST[:PORT] [telnet] [SPEED] [# NAME]
//
// The number is every leading word made of number characters (digits, blanks and
// - ( ) + , W w ! @ * #); then the host ("HOST", "HOST:PORT" or "[IPv6]:PORT", port 23 when
// none is given); then in any order the word "telnet" and a speed in bit/s (up to six
// digits); then, after a word that begins with "#", the entry's name (the rest of the line).
// Blank lines and lines whose first word begins with "#" are not entries. Numbers match
// when their digits match.
//
// A file is kept as its lines: entries, lines that are not entries, and lines that could
// not be read, each with its text as read, so that writing a file back changes only the
// entries that were changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The file the modem emulator reads in the working folder (unless PC_PHONEBOOK names one).
inline constexpr std::string_view kPhonebookFile = "PHONEBK.TXT";

// Longest number, host field and name an entry may have.
inline constexpr size_t kMaxPhoneNumber = 24;
inline constexpr size_t kMaxPhoneHost = 64;
inline constexpr size_t kMaxPhoneName = 24;
inline constexpr uint32_t kMaxPhoneSpeed = 999999;

struct PhoneEntry {
  std::string number;  // as written ("1-617-555-0124")
  std::string digits;  // its digits only
  std::string host;
  int port = 23;
  bool telnet = false;
  uint32_t speed = 0;  // bit/s of the answering modem, 0 = as fast as the caller
  std::string name;    // empty when the line gives none

  bool operator==(const PhoneEntry&) const = default;
};

struct PhoneLine {
  enum Kind { kEntry, kOther, kBad } kind = kOther;
  std::string text;   // the line as read (without its line end)
  PhoneEntry entry;   // kEntry
  std::string error;  // kBad: what is wrong
};

struct PhonebookFile {
  std::vector<PhoneLine> lines;
  bool crlf = false;  // the lines end in CR LF (as the first line of the file did)

  // Indices into `lines` of the entries, in file order.
  std::vector<size_t> entry_lines() const;
  size_t bad_lines() const;
  // The entry whose number has these digits, other than the line `except`; npos for none.
  size_t find_digits(std::string_view digits, size_t except = SIZE_MAX) const;
  void add(const PhoneEntry& e);
  void change(size_t line, const PhoneEntry& e);
  void remove(size_t line);
};

// One line of a phonebook file.
PhoneLine parse_phone_line(std::string_view text);
PhonebookFile parse_phonebook(std::string_view text);
// An entry as a line: number, host[:port] (the port left out when it is 23 and the host is
// no IPv6 address), "telnet", the speed when not 0, "# " and the name when it has one.
std::string format_phone_entry(const PhoneEntry& e);
// Why an entry cannot go into a file as it is (a number that is no number, a host that is no
// host, a name too long or holding a character a line cannot), or empty when it can: its
// line reads back as the same entry.
std::string check_phone_entry(const PhoneEntry& e);
// The lines joined, each ended as the file's were; an entry's line is its text as read
// unless it was changed.
std::string format_phonebook(const PhonebookFile& f);

// The phonebook a machine has when no file gives one: the service's numbers (1200, 2400
// and 9600 bit/s, each also with the area code 617 and in the long-distance form) reaching
// its demo service on 127.0.0.1:6401, and PC Pursuit's local node 555-0177 on
// 127.0.0.1:6402. As the text of a file, names included, so that a new file starts with it.
std::string_view builtin_phonebook_text();

// The digits of a dialled number; empty when the text holds anything but digits and the
// characters a number is written or dialled with.
std::string dial_digits(std::string_view text);
// True for a character a number may be written with.
bool phone_number_char(char c);
// "HOST:PORT", "HOST" (default port) or "[V6ADDR]:PORT". False when the text is malformed.
bool split_host_port(std::string_view text, int default_port, std::string& host, int& port);
// True for a byte a name may hold: printable ASCII or a code page 437 character above 127.
bool phone_name_char(unsigned char c);

}  // namespace formats
