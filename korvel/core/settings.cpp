/*
 * Maps the 22 lines of the setup file to the fields of Settings and back. SettingsReader collects
 * lines from pieces of any size and apply copies them over by line number; format_settings writes
 * by the same numbering, which lives in field_of, so a number changed there changes the file
 * format in both directions. Defaults go in after reading, since a blank line sets its field to
 * empty.
 */
#include "korvel/core/settings.h"

#include <algorithm>

#include "korvel/core/service_numbers.h"

namespace korvel {

namespace {
template <typename S>
auto& field_of(S& s, int n) {
  switch (n) {
    case 1:
      return s.com_spec;
    case 2:
      return s.dial_number;
    case 3:
      return s.capture_name;
    case 4:
      return s.snapshot_name;
    case 17:
      return s.pursuit_indial;
    case 18:
      return s.pursuit_account;
    case 19:
      return s.pursuit_password;
    case 20:
      return s.pursuit_target;
    case 21:
      return s.modem_init;
    case 22:
      return s.voice_tool;
    default:
      return s.macros[size_t(n >= 5 && n <= 16 ? n - 4 : 0)];
  }
}

// Only the last two characters decide: "COM1:1200,N,8,1,DS" becomes "COM1:1200,N,8,1,RB16384",
// which a further call leaves alone.
void rewrite_option(std::string& spec, std::string_view old_form) {
  if (spec.size() < 2 || spec.compare(spec.size() - 2, 2, old_form) != 0) return;
  size_t at = spec.find(old_form);
  spec.replace(at, 2, "RB");
  spec += "16384";
}
}  // namespace

std::string& settings_field(Settings& s, int n) {
  return field_of(s, n);
}
const std::string& settings_field(const Settings& s, int n) {
  return field_of(s, n);
}

void SettingsReader::feed(std::string_view piece) {
  size_t pos = 0;
  while (!done_ && pos < piece.size()) {
    // The CR may have ended the previous piece, so the flag outlives the call: "A\r" and then
    // "\nB" give two lines, not three.
    if (after_cr_) {
      after_cr_ = false;
      if (piece[pos] == '\n') {
        ++pos;
        continue;
      }
    }
    // A line counts from its first character, even if that is its line end, so a blank line fills
    // a field; ASCII 26 here begins none.
    if (!in_line_) {
      if (piece[pos] == '\x1a') {
        done_ = true;
        break;
      }
      in_line_ = true;
      ++count_;
    }
    size_t stop = piece.find_first_of(std::string_view("\r\n\x1a", 3), pos);
    size_t end = stop == std::string_view::npos ? piece.size() : stop;
    std::string& line = lines_[size_t(count_ - 1)];
    if (line.size() < kMaxSettingsLine)
      line.append(piece.substr(pos, std::min(end - pos, kMaxSettingsLine - line.size())));
    pos = end;
    if (stop == std::string_view::npos) break;
    in_line_ = false;
    if (piece[stop] == '\x1a') {
      done_ = true;
      break;
    }
    after_cr_ = piece[stop] == '\r';
    ++pos;
    // Stopping at 22 keeps count_ - 1 inside lines_.
    if (count_ == kSettingsLines) done_ = true;
  }
}

void SettingsReader::apply(Settings& s) const {
  for (int n = 1; n <= count_; ++n) settings_field(s, n) = lines_[size_t(n - 1)];
}

void parse_settings(std::string_view file, Settings& s) {
  SettingsReader r;
  r.feed(file);
  r.apply(s);
}

void fix_old_port_options(std::string& com_spec) {
  rewrite_option(com_spec, "DS");
  rewrite_option(com_spec, "RS");
}

void apply_settings_defaults(Settings& s) {
  if (s.com_spec.empty()) s.com_spec = "COM2:2400,N,8,1,RB16384";
  if (s.dial_number.empty()) s.dial_number = kLongDistanceNumber;
  if (s.capture_name.empty()) s.capture_name = "CAPTURE.TXT";
  if (s.snapshot_name.empty()) s.snapshot_name = "SNAPSHOT.TXT";
  if (s.pursuit_target.empty()) s.pursuit_target = kLocalNumber2400;
  fix_old_port_options(s.com_spec);
}

std::string format_settings(const Settings& s) {
  std::string out;
  for (int n = 1; n <= kSettingsLines; ++n) {
    out += settings_field(s, n);
    out += "\r\n";
  }
  return out;
}

Settings first_time_settings(std::string com_spec, std::string dial_number) {
  Settings s;
  s.com_spec = std::move(com_spec);
  s.dial_number = std::move(dial_number);
  s.capture_name = "CAPTURE.TXT";
  s.snapshot_name = "SNAPSHOT.TXT";
  for (int i = 1; i <= 12; ++i) s.macros[size_t(i)] = "Macro for F" + std::to_string(i);
  s.pursuit_target = kLocalNumber2400;
  s.modem_init = "ATV1E1Q0&C1&D2";
  return s;
}

}  // namespace korvel
