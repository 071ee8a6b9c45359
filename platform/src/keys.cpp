// PC keyboard: the BIOS key words (scan code, character) for each key and modifier, and
// the key names of input scripts.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/keyboard.h"

namespace pc {
namespace {

// Letters keep their lower-case form in `normal`; the Ctrl and Alt handling in bios_key and the
// control-code search in key_for_char depend on that.
struct CharKey {
  PhysKey key;
  uint8_t scan;
  char normal, shifted;
};

// Keys that type a character, with their set-1 scan codes.
constexpr CharKey kCharKeys[] = {
    {PhysKey::k1, 0x02, '1', '!'},           {PhysKey::k2, 0x03, '2', '@'},
    {PhysKey::k3, 0x04, '3', '#'},           {PhysKey::k4, 0x05, '4', '$'},
    {PhysKey::k5, 0x06, '5', '%'},           {PhysKey::k6, 0x07, '6', '^'},
    {PhysKey::k7, 0x08, '7', '&'},           {PhysKey::k8, 0x09, '8', '*'},
    {PhysKey::k9, 0x0A, '9', '('},           {PhysKey::k0, 0x0B, '0', ')'},
    {PhysKey::kMinus, 0x0C, '-', '_'},       {PhysKey::kEquals, 0x0D, '=', '+'},
    {PhysKey::kQ, 0x10, 'q', 'Q'},           {PhysKey::kW, 0x11, 'w', 'W'},
    {PhysKey::kE, 0x12, 'e', 'E'},           {PhysKey::kR, 0x13, 'r', 'R'},
    {PhysKey::kT, 0x14, 't', 'T'},           {PhysKey::kY, 0x15, 'y', 'Y'},
    {PhysKey::kU, 0x16, 'u', 'U'},           {PhysKey::kI, 0x17, 'i', 'I'},
    {PhysKey::kO, 0x18, 'o', 'O'},           {PhysKey::kP, 0x19, 'p', 'P'},
    {PhysKey::kLeftBracket, 0x1A, '[', '{'}, {PhysKey::kRightBracket, 0x1B, ']', '}'},
    {PhysKey::kA, 0x1E, 'a', 'A'},           {PhysKey::kS, 0x1F, 's', 'S'},
    {PhysKey::kD, 0x20, 'd', 'D'},           {PhysKey::kF, 0x21, 'f', 'F'},
    {PhysKey::kG, 0x22, 'g', 'G'},           {PhysKey::kH, 0x23, 'h', 'H'},
    {PhysKey::kJ, 0x24, 'j', 'J'},           {PhysKey::kK, 0x25, 'k', 'K'},
    {PhysKey::kL, 0x26, 'l', 'L'},           {PhysKey::kSemicolon, 0x27, ';', ':'},
    {PhysKey::kQuote, 0x28, '\'', '"'},      {PhysKey::kBackquote, 0x29, '`', '~'},
    {PhysKey::kBackslash, 0x2B, '\\', '|'},  {PhysKey::kZ, 0x2C, 'z', 'Z'},
    {PhysKey::kX, 0x2D, 'x', 'X'},           {PhysKey::kC, 0x2E, 'c', 'C'},
    {PhysKey::kV, 0x2F, 'v', 'V'},           {PhysKey::kB, 0x30, 'b', 'B'},
    {PhysKey::kN, 0x31, 'n', 'N'},           {PhysKey::kM, 0x32, 'm', 'M'},
    {PhysKey::kComma, 0x33, ',', '<'},       {PhysKey::kPeriod, 0x34, '.', '>'},
    {PhysKey::kSlash, 0x35, '/', '?'},       {PhysKey::kSpace, 0x39, ' ', ' '},
};

// A null result means the key types no character, which bios_key reports as no key word.
const CharKey* char_key(PhysKey k) {
  for (const auto& c : kCharKeys)
    if (c.key == k) return &c;
  return nullptr;
}

// Grey navigation keys: scan code, with Ctrl, with Alt.
struct NavKey {
  PhysKey key;
  // These go into the scan byte with character 0. There is no Shift column, because Shift leaves
  // the plain code unchanged.
  uint8_t scan, ctrl, alt;
};
constexpr NavKey kNavKeys[] = {
    {PhysKey::kHome, 71, 119, 151}, {PhysKey::kUp, 72, 141, 152},    {PhysKey::kPgUp, 73, 132, 153},
    {PhysKey::kLeft, 75, 115, 155}, {PhysKey::kRight, 77, 116, 157}, {PhysKey::kEnd, 79, 117, 159},
    {PhysKey::kDown, 80, 145, 160}, {PhysKey::kPgDn, 81, 118, 161},  {PhysKey::kIns, 82, 146, 162},
    {PhysKey::kDel, 83, 147, 163},
};

const NavKey* nav_key(PhysKey k) {
  for (const auto& n : kNavKeys)
    if (n.key == k) return &n;
  return nullptr;
}

// Keypad digits: the navigation key they stand for with NumLock off, their scan code.
struct PadKey {
  PhysKey key;
  PhysKey nav;  // kNone for keypad 5
  uint8_t scan;
  char digit;
};
constexpr PadKey kPadKeys[] = {
    {PhysKey::kKp7, PhysKey::kHome, 0x47, '7'},     {PhysKey::kKp8, PhysKey::kUp, 0x48, '8'},
    {PhysKey::kKp9, PhysKey::kPgUp, 0x49, '9'},     {PhysKey::kKp4, PhysKey::kLeft, 0x4B, '4'},
    {PhysKey::kKp5, PhysKey::kNone, 0x4C, '5'},     {PhysKey::kKp6, PhysKey::kRight, 0x4D, '6'},
    {PhysKey::kKp1, PhysKey::kEnd, 0x4F, '1'},      {PhysKey::kKp2, PhysKey::kDown, 0x50, '2'},
    {PhysKey::kKp3, PhysKey::kPgDn, 0x51, '3'},     {PhysKey::kKp0, PhysKey::kIns, 0x52, '0'},
    {PhysKey::kKpPeriod, PhysKey::kDel, 0x53, '.'},
};

// Character 0 marks a key word that only its scan code identifies.
KeyPress ext(uint8_t scan) {
  return KeyPress{0, scan};
}

}  // namespace

// Works through groups of keys: function keys, navigation keys, keypad digits, keys with rules of
// their own, and last the table of character keys. When several modifiers are held, Alt wins over
// Ctrl and Ctrl over Shift. An empty result means that the combination yields no key word.
std::optional<KeyPress> bios_key(PhysKey key, Modifiers mods) {
  if (key >= PhysKey::kF1 && key <= PhysKey::kF10) {
    // The offset needs kF1 to kF10 to be consecutive in PhysKey. F3 has n = 2 and gives 61 alone,
    // 86 with Shift, 96 with Ctrl and 106 with Alt.
    uint8_t n = uint8_t(int(key) - int(PhysKey::kF1));
    if (mods.alt) return ext(104 + n);
    if (mods.ctrl) return ext(94 + n);
    if (mods.shift) return ext(84 + n);
    return ext(59 + n);
  }
  // The codes of F11 and F12 do not continue the F1 to F10 ranges, so they have their own bases:
  // Shift+F12 gives 135 + 1 = 136.
  if (key == PhysKey::kF11 || key == PhysKey::kF12) {
    uint8_t n = key == PhysKey::kF11 ? 0 : 1;
    if (mods.alt) return ext(139 + n);
    if (mods.ctrl) return ext(137 + n);
    if (mods.shift) return ext(135 + n);
    return ext(133 + n);
  }
  if (const NavKey* nk = nav_key(key)) {
    if (mods.alt) return ext(nk->alt);
    if (mods.ctrl) return ext(nk->ctrl);
    return ext(nk->scan);
  }
  for (const auto& pk : kPadKeys) {
    if (pk.key != key) continue;
    // Shift reverses NumLock, so digits come out when exactly one of the two is on.
    bool digits = mods.num_lock != mods.shift;
    if (mods.alt) return std::nullopt;  // Alt + keypad digits composes a code; not modelled
    // Ctrl overrides the digit and falls through to the navigation meaning.
    if (digits && !mods.ctrl) return KeyPress{uint8_t(pk.digit), pk.scan};
    if (pk.nav == PhysKey::kNone) return mods.ctrl ? ext(143) : ext(76);
    // Shift has done its work in choosing digit or navigation, so only Ctrl is passed on: Ctrl
    // with keypad 7 becomes Ctrl+Home, 119. The call goes one level deep, since the table's
    // navigation keys are answered by the nav_key branch above.
    return bios_key(pk.nav, Modifiers{false, mods.ctrl, false, false});
  }
  switch (key) {
    case PhysKey::kEsc:
      return mods.alt ? ext(0x01) : KeyPress{27, 0x01};
    case PhysKey::kBackspace:
      if (mods.alt) return ext(0x0E);
      return KeyPress{uint8_t(mods.ctrl ? 127 : 8), 0x0E};
    case PhysKey::kTab:
      if (mods.alt) return ext(165);
      if (mods.ctrl) return ext(148);
      // Shift+Tab keeps the scan code of Tab but has character 0, which is how a program tells the
      // two apart.
      return mods.shift ? ext(0x0F) : KeyPress{9, 0x0F};
    case PhysKey::kEnter:
    case PhysKey::kKpEnter:
      // The two Enter keys give the same word unless Alt is held.
      if (mods.alt) return ext(key == PhysKey::kEnter ? 0x1C : 0xA6);
      return KeyPress{uint8_t(mods.ctrl ? 10 : 13), 0x1C};
    case PhysKey::kKpPlus:
      return mods.alt ? ext(0x4E) : KeyPress{'+', 0x4E};
    case PhysKey::kKpMinus:
      return mods.alt ? ext(0x4A) : KeyPress{'-', 0x4A};
    case PhysKey::kKpStar:
      return mods.alt ? ext(0x37) : KeyPress{'*', 0x37};
    case PhysKey::kKpSlash:
      // Without Alt, this key reports the scan code of the main slash key, 0x35, so a program
      // cannot tell them apart.
      return mods.alt ? ext(0xA4) : KeyPress{'/', 0x35};
    default:
      break;
  }
  const CharKey* ck = char_key(key);
  if (!ck) return std::nullopt;
  bool letter = std::isalpha(static_cast<unsigned char>(ck->normal));
  bool digit = std::isdigit(static_cast<unsigned char>(ck->normal));
  if (mods.alt) {
    if (letter) return ext(ck->scan);
    // The row runs from 1 to 9 and then 0: Alt+1 gives 120, Alt+9 gives 128 and Alt+0 gives 129.
    if (digit) return ext(ck->normal == '0' ? 129 : uint8_t(120 + (ck->normal - '1')));
    if (key == PhysKey::kMinus) return ext(130);
    if (key == PhysKey::kEquals) return ext(131);
    if (key == PhysKey::kSpace) return KeyPress{' ', 0x39};
    return ext(ck->scan);
  }
  if (mods.ctrl) {
    // Ctrl maps a to z onto 1 to 26: Ctrl+C is 'c' - 'a' + 1 = 3, with the scan code of C still in
    // place.
    if (letter) return KeyPress{uint8_t(ck->normal - 'a' + 1), ck->scan};
    // The control codes 27 to 31 sit on punctuation and the 6 key. Ctrl+2 stands for NUL, so only
    // its scan code shows that a key was pressed; character keys not listed here give nothing with
    // Ctrl.
    switch (key) {
      case PhysKey::kLeftBracket:
        return KeyPress{27, ck->scan};
      case PhysKey::kBackslash:
        return KeyPress{28, ck->scan};
      case PhysKey::kRightBracket:
        return KeyPress{29, ck->scan};
      case PhysKey::k6:
        return KeyPress{30, ck->scan};
      case PhysKey::kMinus:
        return KeyPress{31, ck->scan};
      case PhysKey::k2:
        return ext(0x03);
      case PhysKey::kSpace:
        return KeyPress{' ', 0x39};
      default:
        return std::nullopt;
    }
  }
  return KeyPress{uint8_t(mods.shift ? ck->shifted : ck->normal), ck->scan};
}

// Goes the other way from bios_key, from a character to a key word that could have typed it. The
// cases in the switch must come first: 8, 9, 10 and 13 are also Ctrl+H, I, J and M, and the search
// below would give 13 the scan code of M instead of Enter.
KeyPress key_for_char(uint8_t c) {
  switch (c) {
    case 13:
      return KeyPress{13, 0x1C};
    case 27:
      return KeyPress{27, 0x01};
    case 8:
      return KeyPress{8, 0x0E};
    case 9:
      return KeyPress{9, 0x0F};
    case 10:
      return KeyPress{10, 0x1C};
    default:
      break;
  }
  if (c >= 1 && c <= 26) {
    // Code 3 looks for 'c' and so takes scan code 0x2E, matching what bios_key returns for Ctrl+C.
    for (const auto& ck : kCharKeys)
      if (ck.normal == char('a' + c - 1)) return KeyPress{c, ck.scan};
  }
  // Either form of a key will do: 'A' is found as the shifted form of the A key and gets 0x1E.
  for (const auto& ck : kCharKeys) {
    if (ck.normal == char(c)) return KeyPress{c, ck.scan};
    if (ck.shifted == char(c)) return KeyPress{c, ck.scan};
  }
  return KeyPress{c, 0};  // typed with Alt + keypad digits
}

// Strips modifier prefixes in whatever order they come, then reads the rest as a single character,
// a listed name or a function key, and lets bios_key build the word. Names are case-sensitive, and
// an unknown one gives an empty result, as does a combination that bios_key has no word for.
std::optional<KeyPress> key_from_name(std::string_view name) {
  Modifiers mods;
  for (;;) {
    // Each prefix is taken off only if something follows it, so "Alt--" is Alt with the minus key.
    if (name.size() > 6 && name.substr(0, 6) == "Shift-") {
      mods.shift = true;
      name.remove_prefix(6);
    } else if (name.size() > 5 && name.substr(0, 5) == "Ctrl-") {
      mods.ctrl = true;
      name.remove_prefix(5);
    } else if (name.size() > 4 && name.substr(0, 4) == "Alt-") {
      mods.alt = true;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  if (name.empty()) return std::nullopt;
  if (name.size() == 1) {
    char c = name[0];
    for (const auto& ck : kCharKeys) {
      if (ck.normal == c) return bios_key(ck.key, mods);
      if (ck.shifted == c && ck.key != PhysKey::kSpace) {
        Modifiers m = mods;
        // A shifted character implies Shift: "!" is Shift+1. In "Ctrl-C" the added Shift does no
        // harm, because bios_key tests Ctrl first and still returns 3.
        m.shift = true;
        return bios_key(ck.key, m);
      }
    }
    return std::nullopt;
  }
  struct Named {
    const char* name;
    PhysKey key;
  };
  static constexpr Named kNamed[] = {
      {"Enter", PhysKey::kEnter},
      {"Esc", PhysKey::kEsc},
      {"Backspace", PhysKey::kBackspace},
      {"Tab", PhysKey::kTab},
      {"Space", PhysKey::kSpace},
      {"Up", PhysKey::kUp},
      {"Down", PhysKey::kDown},
      {"Left", PhysKey::kLeft},
      {"Right", PhysKey::kRight},
      {"Home", PhysKey::kHome},
      {"End", PhysKey::kEnd},
      {"PgUp", PhysKey::kPgUp},
      {"PgDn", PhysKey::kPgDn},
      {"Ins", PhysKey::kIns},
      {"Del", PhysKey::kDel},
      {"Keypad0", PhysKey::kKp0},
      {"Keypad1", PhysKey::kKp1},
      {"Keypad2", PhysKey::kKp2},
      {"Keypad3", PhysKey::kKp3},
      {"Keypad4", PhysKey::kKp4},
      {"Keypad5", PhysKey::kKp5},
      {"Keypad6", PhysKey::kKp6},
      {"Keypad7", PhysKey::kKp7},
      {"Keypad8", PhysKey::kKp8},
      {"Keypad9", PhysKey::kKp9},
      {"Keypad.", PhysKey::kKpPeriod},
      {"Keypad+", PhysKey::kKpPlus},
      {"Keypad-", PhysKey::kKpMinus},
      {"Keypad*", PhysKey::kKpStar},
      {"Keypad/", PhysKey::kKpSlash},
      {"KeypadEnter", PhysKey::kKpEnter},
  };
  for (const auto& n : kNamed)
    if (name == n.name) return bios_key(n.key, mods);
  // A lone "F" was handled above as a letter, so at least one more character follows here. "F10"
  // gives n = 10 and the key nine after kF1, which needs kF1 to kF12 to be consecutive; "F0" and
  // "F13" fail the range test and name no key.
  if (name[0] == 'F' && name.size() <= 3) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return bios_key(PhysKey(int(PhysKey::kF1) + n - 1), mods);
  }
  return std::nullopt;
}

}  // namespace pc
