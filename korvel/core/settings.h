#pragma once
// `settings`: the 22 values of the setup file KORVEL.SET, one text line each, and how they
// are read, defaulted and written.
#include <array>
#include <string>
#include <string_view>

namespace korvel {

struct Settings {
  std::string com_spec;                // serial port specification, "COM2:2400,N,8,1,RB16384"
  std::string dial_number;             // what Shift-F1 dials
  std::string capture_name;            // default capture file
  std::string snapshot_name;           // default snapshot file
  std::array<std::string, 13> macros;  // 1..12: the texts of F1..F12 ("|" CR, "~" ESC)
  std::string pursuit_indial;
  std::string pursuit_account;
  std::string pursuit_password;  // stored as the file format has it, so the file is private
  std::string pursuit_target;
  std::string modem_init;
  std::string voice_tool;  // "REG" or "PRO"
};

inline constexpr std::string_view kSettingsFile = "KORVEL.SET";
inline constexpr int kSettingsLines = 22;
// Longest line taken from the file; the rest of an overlong line is ignored.
inline constexpr size_t kMaxSettingsLine = 255;

// Field n (1..22) of the file, in file order.
std::string& settings_field(Settings& s, int n);
const std::string& settings_field(const Settings& s, int n);

// Takes the lines of a setup file in pieces as they are read. Lines end in CR LF (a bare LF
// or CR is accepted too, a CR LF split between pieces counts once); ASCII 26 ends the file.
// Of a line longer than kMaxSettingsLine the rest is skipped up to its line end, so the
// lines after it are still read. Reading is done after the 22nd line.
class SettingsReader {
 public:
  void feed(std::string_view piece);
  bool done() const { return done_; }
  // The lines read so far into `s`, in file order; a field whose line is missing keeps its
  // value.
  void apply(Settings& s) const;

 private:
  std::array<std::string, kSettingsLines> lines_;
  int count_ = 0;          // lines begun
  bool in_line_ = false;   // the last line begun has not ended yet
  bool after_cr_ = false;  // a LF next belongs to the CR before it
  bool done_ = false;
};

// A whole setup file through SettingsReader into `s`.
void parse_settings(std::string_view file, Settings& s);
// Empty com_spec, dial_number, capture_name, snapshot_name and pursuit_target get their
// defaults, and an old-form port option is rewritten (fix_old_port_options).
void apply_settings_defaults(Settings& s);
// A specification whose last option is DS or RS gets RB16384 in its place.
void fix_old_port_options(std::string& com_spec);
// The file's 22 lines, each ended by CR LF.
std::string format_settings(const Settings& s);
// The values first-time setup writes, for the given port specification and dial number.
Settings first_time_settings(std::string com_spec, std::string dial_number);

}  // namespace korvel
