// A damaged setup file: any bytes as KORVEL.SET, read with defaults (whole and in pieces,
// the same values), written back, read again (the same values), and its serial
// port setting parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korvel/core/settings.h"
#include "korvel/serial/com_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  korvel::Settings s;
  korvel::parse_settings(file, s);
  korvel::apply_settings_defaults(s);
  for (int n = 1; n <= korvel::kSettingsLines; ++n)
    if (korvel::settings_field(s, n).size() > korvel::kMaxSettingsLine + 5) std::abort();
  // Read in pieces, as from the disk, the file gives the same values.
  korvel::SettingsReader reader;
  const size_t piece = size == 0 ? 1 : 1 + data[0] % 13;
  for (size_t at = 0; at < size && !reader.done(); at += piece) reader.feed(file.substr(at, piece));
  korvel::Settings pieces;
  reader.apply(pieces);
  korvel::apply_settings_defaults(pieces);
  for (int n = 1; n <= korvel::kSettingsLines; ++n)
    if (korvel::settings_field(pieces, n) != korvel::settings_field(s, n)) std::abort();
  korvel::ComSpec port;
  int e = korvel::parse_com_spec(s.com_spec, port);
  if (e != 0 && e != 5) std::abort();
  // What is written reads back the same, unless a field holds a line end of its own or is
  // longer than a line is read (an old-form option rewritten at the end of a full line).
  std::string written = korvel::format_settings(s);
  korvel::Settings back;
  korvel::parse_settings(written, back);
  bool plain = true;
  for (int n = 1; n <= korvel::kSettingsLines; ++n)
    if (korvel::settings_field(s, n).find_first_of("\r\n\x1a") != std::string::npos ||
        korvel::settings_field(s, n).size() > korvel::kMaxSettingsLine)
      plain = false;
  if (plain)
    for (int n = 1; n <= korvel::kSettingsLines; ++n)
      if (korvel::settings_field(back, n) != korvel::settings_field(s, n)) std::abort();
  return 0;
}
