#include "korvel/core/settings_file.h"

#include <span>
#include <string>
#include <vector>

#include "korvel/core/first_time_setup.h"
#include "korvel/core/settings.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {
// The setup file is read in pieces of this size until its 22 lines are in, however long a
// damaged line is.
constexpr size_t kReadPiece = 64 * 1024;

// The settings file's lines into `s`; false when the file is missing, unreadable or empty,
// which all count as no setup file.
bool read_settings_file(Terminal& t, Settings& s) {
  SettingsReader reader;
  try {
    uint64_t offset = 0;
    while (!reader.done()) {
      std::vector<uint8_t> piece = t.m.files().read_bytes(kSettingsFile, offset, kReadPiece);
      if (piece.empty()) break;
      offset += piece.size();
      reader.feed(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
    }
    if (offset == 0) return false;
  } catch (const pc::RuntimeError&) {
    return false;
  }
  reader.apply(s);
  return true;
}
}  // namespace

void read_settings(Terminal& t) {
  if (!read_settings_file(t, t.settings)) {
    first_time_setup(t);
    if (!read_settings_file(t, t.settings)) throw pc::RuntimeError(pc::kFileNotFound, "");
  }
  apply_settings_defaults(t.settings);
}

void write_settings(Terminal& t) {
  std::string text = format_settings(t.settings);
  // Saved whole or not at all: a full disk leaves the old file as it was.
  t.m.files().replace_all(
      kSettingsFile,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      pc::Privacy::kOwnerOnly);
}

void remove_stale_settings_saves(Terminal& t) {
  t.m.files().remove_stale_temporaries(kSettingsFile);
}

void open_download_resume_file(Terminal& t) {
  t.download_resume_file = t.m.files().open_random("KORVEL.DLS", kResumeRecordLength);
}

}  // namespace korvel
