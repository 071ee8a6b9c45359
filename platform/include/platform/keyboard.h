#pragma once
// BIOS keyboard: a buffer of key words (scan code, character), non-blocking reads, line input.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Machine;

// One BIOS key word. ascii 0 marks an extended key whose meaning is the scan code.
struct KeyPress {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const KeyPress&) const = default;
};

// Keys of the PC keyboard, by position (independent of the host's layout).
enum class PhysKey : uint8_t {
  kNone,
  kEsc,
  k1,
  k2,
  k3,
  k4,
  k5,
  k6,
  k7,
  k8,
  k9,
  k0,
  kMinus,
  kEquals,
  kBackspace,
  kTab,
  kQ,
  kW,
  kE,
  kR,
  kT,
  kY,
  kU,
  kI,
  kO,
  kP,
  kLeftBracket,
  kRightBracket,
  kEnter,
  kA,
  kS,
  kD,
  kF,
  kG,
  kH,
  kJ,
  kK,
  kL,
  kSemicolon,
  kQuote,
  kBackquote,
  kBackslash,
  kZ,
  kX,
  kC,
  kV,
  kB,
  kN,
  kM,
  kComma,
  kPeriod,
  kSlash,
  kSpace,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kKp0,
  kKp1,
  kKp2,
  kKp3,
  kKp4,
  kKp5,
  kKp6,
  kKp7,
  kKp8,
  kKp9,
  kKpPeriod,
  kKpPlus,
  kKpMinus,
  kKpStar,
  kKpSlash,
  kKpEnter,
};

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
  bool num_lock = false;  // keypad digits give navigation keys while it is off
};

// The BIOS key word for a key with modifiers; nullopt when the BIOS gives nothing for it.
std::optional<KeyPress> bios_key(PhysKey key, Modifiers mods);
// A harness key name ("a", "Enter", "Alt-R", "Shift-F1", "Ctrl-End", "Alt--") to a key word.
std::optional<KeyPress> key_from_name(std::string_view name);
// The key word typed for one character (printable ASCII, CR, ESC, BS, TAB, control codes).
KeyPress key_for_char(uint8_t c);

class Keyboard {
 public:
  explicit Keyboard(Machine& m);
  // True when a key is waiting. Never blocks; when nothing waits the machine idles briefly.
  bool key_waiting();
  // Takes one key if one waits.
  std::optional<KeyPress> read_key();
  // Waits for a key, servicing the machine meanwhile.
  KeyPress wait_key();
  // BASIC INKEY$: "" when nothing waits, one character, or NUL + scan code.
  std::string inkey();
  // Line input with a prompt on the current screen (text or graphics text grid): echo,
  // backspace, Enter ends; at most `max_len` characters.
  std::string input_line(std::string_view prompt, size_t max_len = 255);
  // Drops every waiting key.
  void flush();
  // Keys put into the buffer since the machine started, read or not, for telling whether a
  // key was pressed after some moment. Services the machine and gives the script its
  // chance to type, but never rests, so work checked between its steps is not slowed down.
  uint64_t presses();

  // From backends and the harness. A full buffer drops the key and beeps, as the BIOS does.
  void push(KeyPress k);
  bool has_buffered() const { return !buffer_.empty(); }

 private:
  bool ask_for_input();
  Machine& m_;
  std::deque<KeyPress> buffer_;
  uint64_t presses_ = 0;
};

}  // namespace pc
