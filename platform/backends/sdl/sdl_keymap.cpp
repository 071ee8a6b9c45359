/*
 * Translates what SDL reports about the keyboard into the PC's terms, in two separate routes. Key
 * positions go through a lookup table built on first use, and the tests for text keys and the scan
 * codes given to typed characters rest on that same lookup. Typed text is split into code points,
 * which are then turned one at a time into code page 437 bytes. Apart from that table nothing is
 * remembered between calls, so the functions can be called in any order; KeyInput holds the state
 * that ties a key to its text.
 */
#include "sdl_keymap.h"

#include <SDL_keyboard.h>

#include <array>

#include "platform/font.h"

namespace pc::sdl {
namespace {

struct ScanKey {
  SDL_Scancode sc;
  PhysKey key;
};

// Row order is free, because each row is stored under its own scan code. Two scan codes may share
// a key, as the backslash does, but a scan code listed twice would keep only its later row.
// SDL_SCANCODE_NONUSBACKSLASH has no row here: types_text() and text_scan() handle it themselves.
constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_ESCAPE, PhysKey::kEsc},
    {SDL_SCANCODE_1, PhysKey::k1},
    {SDL_SCANCODE_2, PhysKey::k2},
    {SDL_SCANCODE_3, PhysKey::k3},
    {SDL_SCANCODE_4, PhysKey::k4},
    {SDL_SCANCODE_5, PhysKey::k5},
    {SDL_SCANCODE_6, PhysKey::k6},
    {SDL_SCANCODE_7, PhysKey::k7},
    {SDL_SCANCODE_8, PhysKey::k8},
    {SDL_SCANCODE_9, PhysKey::k9},
    {SDL_SCANCODE_0, PhysKey::k0},
    {SDL_SCANCODE_MINUS, PhysKey::kMinus},
    {SDL_SCANCODE_EQUALS, PhysKey::kEquals},
    {SDL_SCANCODE_BACKSPACE, PhysKey::kBackspace},
    {SDL_SCANCODE_TAB, PhysKey::kTab},
    {SDL_SCANCODE_Q, PhysKey::kQ},
    {SDL_SCANCODE_W, PhysKey::kW},
    {SDL_SCANCODE_E, PhysKey::kE},
    {SDL_SCANCODE_R, PhysKey::kR},
    {SDL_SCANCODE_T, PhysKey::kT},
    {SDL_SCANCODE_Y, PhysKey::kY},
    {SDL_SCANCODE_U, PhysKey::kU},
    {SDL_SCANCODE_I, PhysKey::kI},
    {SDL_SCANCODE_O, PhysKey::kO},
    {SDL_SCANCODE_P, PhysKey::kP},
    {SDL_SCANCODE_LEFTBRACKET, PhysKey::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, PhysKey::kRightBracket},
    {SDL_SCANCODE_RETURN, PhysKey::kEnter},
    {SDL_SCANCODE_A, PhysKey::kA},
    {SDL_SCANCODE_S, PhysKey::kS},
    {SDL_SCANCODE_D, PhysKey::kD},
    {SDL_SCANCODE_F, PhysKey::kF},
    {SDL_SCANCODE_G, PhysKey::kG},
    {SDL_SCANCODE_H, PhysKey::kH},
    {SDL_SCANCODE_J, PhysKey::kJ},
    {SDL_SCANCODE_K, PhysKey::kK},
    {SDL_SCANCODE_L, PhysKey::kL},
    {SDL_SCANCODE_SEMICOLON, PhysKey::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, PhysKey::kQuote},
    {SDL_SCANCODE_GRAVE, PhysKey::kBackquote},
    {SDL_SCANCODE_BACKSLASH, PhysKey::kBackslash},
    {SDL_SCANCODE_NONUSHASH, PhysKey::kBackslash},  // the same position on ISO boards
    {SDL_SCANCODE_Z, PhysKey::kZ},
    {SDL_SCANCODE_X, PhysKey::kX},
    {SDL_SCANCODE_C, PhysKey::kC},
    {SDL_SCANCODE_V, PhysKey::kV},
    {SDL_SCANCODE_B, PhysKey::kB},
    {SDL_SCANCODE_N, PhysKey::kN},
    {SDL_SCANCODE_M, PhysKey::kM},
    {SDL_SCANCODE_COMMA, PhysKey::kComma},
    {SDL_SCANCODE_PERIOD, PhysKey::kPeriod},
    {SDL_SCANCODE_SLASH, PhysKey::kSlash},
    {SDL_SCANCODE_SPACE, PhysKey::kSpace},
    {SDL_SCANCODE_F1, PhysKey::kF1},
    {SDL_SCANCODE_F2, PhysKey::kF2},
    {SDL_SCANCODE_F3, PhysKey::kF3},
    {SDL_SCANCODE_F4, PhysKey::kF4},
    {SDL_SCANCODE_F5, PhysKey::kF5},
    {SDL_SCANCODE_F6, PhysKey::kF6},
    {SDL_SCANCODE_F7, PhysKey::kF7},
    {SDL_SCANCODE_F8, PhysKey::kF8},
    {SDL_SCANCODE_F9, PhysKey::kF9},
    {SDL_SCANCODE_F10, PhysKey::kF10},
    {SDL_SCANCODE_F11, PhysKey::kF11},
    {SDL_SCANCODE_F12, PhysKey::kF12},
    {SDL_SCANCODE_HOME, PhysKey::kHome},
    {SDL_SCANCODE_UP, PhysKey::kUp},
    {SDL_SCANCODE_PAGEUP, PhysKey::kPgUp},
    {SDL_SCANCODE_LEFT, PhysKey::kLeft},
    {SDL_SCANCODE_RIGHT, PhysKey::kRight},
    {SDL_SCANCODE_END, PhysKey::kEnd},
    {SDL_SCANCODE_DOWN, PhysKey::kDown},
    {SDL_SCANCODE_PAGEDOWN, PhysKey::kPgDn},
    {SDL_SCANCODE_INSERT, PhysKey::kIns},
    {SDL_SCANCODE_DELETE, PhysKey::kDel},
    {SDL_SCANCODE_KP_0, PhysKey::kKp0},
    {SDL_SCANCODE_KP_1, PhysKey::kKp1},
    {SDL_SCANCODE_KP_2, PhysKey::kKp2},
    {SDL_SCANCODE_KP_3, PhysKey::kKp3},
    {SDL_SCANCODE_KP_4, PhysKey::kKp4},
    {SDL_SCANCODE_KP_5, PhysKey::kKp5},
    {SDL_SCANCODE_KP_6, PhysKey::kKp6},
    {SDL_SCANCODE_KP_7, PhysKey::kKp7},
    {SDL_SCANCODE_KP_8, PhysKey::kKp8},
    {SDL_SCANCODE_KP_9, PhysKey::kKp9},
    {SDL_SCANCODE_KP_PERIOD, PhysKey::kKpPeriod},
    {SDL_SCANCODE_KP_PLUS, PhysKey::kKpPlus},
    {SDL_SCANCODE_KP_MINUS, PhysKey::kKpMinus},
    {SDL_SCANCODE_KP_MULTIPLY, PhysKey::kKpStar},
    {SDL_SCANCODE_KP_DIVIDE, PhysKey::kKpSlash},
    {SDL_SCANCODE_KP_ENTER, PhysKey::kKpEnter},
};

// Scan code to key, built once from the list above.
const std::array<PhysKey, SDL_NUM_SCANCODES>& scan_table() {
  static const auto table = [] {
    // Positions without a row keep the zero value, so kNone has to be the PhysKey enumerator equal
    // to 0.
    std::array<PhysKey, SDL_NUM_SCANCODES> t{};
    for (const auto& e : kScanKeys) t[e.sc] = e.key;
    return t;
  }();
  return table;
}

// Must stay in alphabetical order: letter_key() indexes it by distance from SDLK_a, so 'q' takes
// entry 16, kQ.
constexpr PhysKey kLetters[26] = {
    PhysKey::kA, PhysKey::kB, PhysKey::kC, PhysKey::kD, PhysKey::kE, PhysKey::kF, PhysKey::kG,
    PhysKey::kH, PhysKey::kI, PhysKey::kJ, PhysKey::kK, PhysKey::kL, PhysKey::kM, PhysKey::kN,
    PhysKey::kO, PhysKey::kP, PhysKey::kQ, PhysKey::kR, PhysKey::kS, PhysKey::kT, PhysKey::kU,
    PhysKey::kV, PhysKey::kW, PhysKey::kX, PhysKey::kY, PhysKey::kZ,
};

}  // namespace

PhysKey phys_key(SDL_Scancode sc) {
  // The scan code is used as an array index next, so values outside the table are turned away
  // first.
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return PhysKey::kNone;
  return scan_table()[sc];
}

PhysKey letter_key(SDL_Keycode kc) {
  if (kc >= SDLK_a && kc <= SDLK_z) return kLetters[kc - SDLK_a];
  return PhysKey::kNone;
}

bool types_text(SDL_Scancode sc) {
  // Tested before the lookup, which would give kNone for this key and fail the range test below.
  if (sc == SDL_SCANCODE_NONUSBACKSLASH) return true;
  PhysKey k = phys_key(sc);
  // These keys are taken out before the range test so that KeyInput::key_down() delivers them at
  // once instead of holding them until text arrives.
  if (k == PhysKey::kEnter || k == PhysKey::kBackspace || k == PhysKey::kTab) return false;
  // Relies on the declaration order of PhysKey: a key moved into or out of the span k1 to kSpace
  // changes how its presses are delivered.
  return k >= PhysKey::k1 && k <= PhysKey::kSpace;
}

uint8_t text_scan(SDL_Scancode sc) {
  if (sc == SDL_SCANCODE_NONUSBACKSLASH) return 0x56;
  // The scan code is read from the key's unmodified BIOS word. A result of 0 makes
  // KeyInput::text() keep the scan code that key_for_char() chose.
  auto k = bios_key(phys_key(sc), Modifiers{});
  return k ? k->scan : 0;
}

Modifiers modifiers(uint16_t mod) {
  Modifiers m;
  m.shift = mod & KMOD_SHIFT;
  m.ctrl = mod & KMOD_CTRL;
  // Covers right Alt too, so AltGr counts as Alt here; KeyInput::key_down() looks at the raw bits
  // to tell the two sides apart.
  m.alt = mod & KMOD_ALT;
  m.num_lock = mod & KMOD_NUM;
  return m;
}

std::optional<uint8_t> typed_cp437(char32_t u) {
  // Only printable characters are typed; the glyphs of control codes are not.
  auto c = pc::unicode_to_cp437(u);
  // U+263A, for example, is byte 0x01 in code page 437, which a program would read as Ctrl-A.
  if (c && *c < 0x20) return std::nullopt;
  return c;
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; a stray continuation byte gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and the loop makes it
    // (3 << 6) | 0x29 = 0xE9.
    char32_t u = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int j = 1; j < len; ++j) {
      auto c = static_cast<unsigned char>(s[i + j]);
      if ((c & 0xC0) != 0x80) ok = false;
      u = (u << 6) | (c & 0x3F);
    }
    if (!ok) {
      // Steps over the lead byte only, so a good character right after it survives: C3 41 still
      // yields 'A'.
      ++i;
      continue;
    }
    out.push_back(u);
    i += len;
  }
  return out;
}

}  // namespace pc::sdl
