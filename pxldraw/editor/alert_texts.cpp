#include "pxldraw/editor/alert_texts.h"

#include "platform/errors.h"

namespace pxldraw::alerts {

std::string corrupt_file(int line) {
  return "WARNING : File is corrupt (line = " + std::to_string(line) + ")!  Press any key...";
}

std::string missing_file(const std::string& name) {
  return "ERROR : File " + name + " does not exist!  Press any key...";
}

std::string file_ends_early(const std::string& name, int record) {
  return "ERROR : File " + name + " ends before record " + std::to_string(record) +
         "!  Press any key...";
}

// The two below name the error as well, so they say the rest in as few words as fit.
std::string not_written(const std::string& name, int code) {
  return "ERROR : " + name + " not saved (" + pc::error_text(code) + ")!  Press a key...";
}

std::string not_read(const std::string& name, int code) {
  return "ERROR : " + name + " not loaded (" + pc::error_text(code) + ")!  Press a key...";
}

std::string add_text_later(int line) {
  return "You need to add your text to the .PXL file later.  Line = " + std::to_string(line) +
         " (press a key)";
}

}  // namespace pxldraw::alerts
