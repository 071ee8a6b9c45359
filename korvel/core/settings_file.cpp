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
constexpr size_t kResumeRecordLength = 64;
// A setup file is a few hundred bytes; anything far larger is not one, and only its start
// is read.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

bool read_settings_file(Terminal& t, std::string& out) {
  try {
    std::vector<uint8_t> bytes = t.m.files().read_bytes(kSettingsFile, 0, kMaxSettingsFileBytes);
    out.assign(bytes.begin(), bytes.end());
    return true;
  } catch (const pc::RuntimeError&) {
    return false;  // missing or not openable
  }
}
}  // namespace

void read_settings(Terminal& t) {
  std::string file;
  if (!read_settings_file(t, file)) {
    first_time_setup(t);
    if (!read_settings_file(t, file)) throw pc::RuntimeError(pc::kFileNotFound, "");
  }
  parse_settings(file, t.settings);
  apply_settings_defaults(t.settings);
}

void write_settings(Terminal& t) {
  std::string text = format_settings(t.settings);
  t.m.files().write_all(
      kSettingsFile,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      pc::Privacy::kOwnerOnly);
}

void open_download_resume_file(Terminal& t) {
  t.download_resume_file = t.m.files().open_random("KORVEL.DLS", kResumeRecordLength);
}

}  // namespace korvel
