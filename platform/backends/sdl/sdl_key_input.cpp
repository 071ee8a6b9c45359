#include "sdl_key_input.h"

#include "sdl_keymap.h"

namespace pc::sdl {
namespace {

void push(std::optional<KeyPress> k, KeyOutput& out) {
  if (k) out.keys.push_back(*k);
}

// True when `u` is what the key types by itself or with Shift: a right Alt that only added
// Alt to the key, not a third level of the layout (AltGr).
bool plain_character(char32_t u, PhysKey key, SDL_Keycode kc) {
  if (kc > 0 && kc < 0x80 && u == char32_t(kc)) return true;
  for (bool shift : {false, true}) {
    Modifiers m;
    m.shift = shift;
    auto k = bios_key(key, m);
    if (k && k->ascii != 0 && u == k->ascii) return true;
    if (kc >= 'a' && kc <= 'z' && u == char32_t(kc - 'a' + 'A')) return true;
  }
  return false;
}

}  // namespace

void KeyInput::key_down(const KeyDown& e, KeyOutput& out) {
  settle(out);
  Modifiers mods = modifiers(e.mod);
  PhysKey key = phys_key(e.scancode);
  if ((mods.ctrl || mods.alt) && types_text(e.scancode)) {
    PhysKey labelled = letter_key(e.keycode);
    if (labelled != PhysKey::kNone) key = labelled;
  }

  if (e.scancode == SDL_SCANCODE_PRINTSCREEN) {
    if (!e.repeat) out.commands.push_back(WindowCommand::kScreenshot);
    wait_ = Wait::kSwallow;
    return;
  }
  if (mods.ctrl && mods.alt && (key == PhysKey::kF || key == PhysKey::kS)) {
    if (!e.repeat)
      out.commands.push_back(key == PhysKey::kF ? WindowCommand::kToggleFullscreen
                                                : WindowCommand::kScreenshot);
    wait_ = Wait::kSwallow;
    return;
  }

  if (types_text(e.scancode)) {
    bool left_alt = e.mod & KMOD_LALT, right_alt = e.mod & KMOD_RALT;
    if (!mods.ctrl && !mods.alt) {
      wait_ = Wait::kText;
      pending_ = e;
      return;
    }
    if (!mods.ctrl && right_alt && !left_alt) {
      // AltGr on many layouts: the text that follows (if any) tells.
      wait_ = Wait::kTextOrAlt;
      pending_ = e;
      pending_key_ = key;
      return;
    }
  }
  if (key == PhysKey::kNone) return;
  push(bios_key(key, mods), out);
  wait_ = Wait::kSwallow;  // the keypad's digits, Alt and Ctrl combinations may bring text too
}

void KeyInput::text(std::string_view utf8, KeyOutput& out) {
  std::u32string chars = decode_utf8(utf8);
  Wait was = wait_;
  wait_ = Wait::kNone;
  if (was == Wait::kSwallow) return;
  if (was == Wait::kTextOrAlt && chars.size() == 1 &&
      plain_character(chars[0], pending_key_, pending_.keycode)) {
    push(bios_key(pending_key_, modifiers(pending_.mod)), out);
    return;
  }
  uint8_t scan = was == Wait::kNone || chars.size() != 1 ? 0 : text_scan(pending_.scancode);
  for (char32_t u : chars) {
    auto c = typed_cp437(u);
    if (!c) continue;  // no form in the code page
    KeyPress k = key_for_char(*c);
    if (scan != 0) k.scan = scan;
    out.keys.push_back(k);
  }
}

void KeyInput::settle(KeyOutput& out) {
  if (wait_ == Wait::kTextOrAlt) push(bios_key(pending_key_, modifiers(pending_.mod)), out);
  // A plain key without text was a dead key or typed nothing: it gives no key word.
  wait_ = Wait::kNone;
}

}  // namespace pc::sdl
