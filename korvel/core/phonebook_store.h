#pragma once
// Where the dialing directory keeps its list: the modem emulator's phonebook file, the one
// PC_PHONEBOOK names or else PHONEBK.TXT in the working folder, read whole and saved whole
// (through a temporary that takes the file's place only once written).
#include <filesystem>
#include <optional>
#include <string>

#include "formats/phonebook.h"

namespace pc {
class Machine;
}

namespace korvel {

struct PhonebookStore {
  formats::PhonebookFile file;
  std::string label;      // the file's name as shown
  bool new_list = false;  // no file yet: the list starts with the built-in numbers
  std::string problem;    // why the file could not be read (the list is then not shown)
};

// Largest phonebook file the directory takes.
inline constexpr uintmax_t kMaxPhonebookBytes = 1 << 20;

PhonebookStore load_phonebook(pc::Machine& m);
// Writes `file` where it was read from; the error's text, or empty when saved.
std::string save_phonebook(pc::Machine& m, const formats::PhonebookFile& file);

}  // namespace korvel
