#pragma once
// The host keyboard as the PC's: SDL scan codes (key positions) to PC keys, SDL modifier
// state to the BIOS shift state, and typed Unicode characters to code page 437.
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace pc::sdl {

// The PC key at this position; kNone for keys the PC keyboard does not have.
PhysKey phys_key(SDL_Scancode sc);
// The letter key a layout's key code names ('a'..'z'), kNone for any other key code. Ctrl
// and Alt combinations of letters follow the key's label, so ALT-Q is the key marked Q.
PhysKey letter_key(SDL_Keycode kc);
// True for the keys that type a character (main block and space): their characters come
// from the layout through text input.
bool types_text(SDL_Scancode sc);
// The PC scan code of a key that types text (0x56 for the extra key of 102-key boards).
uint8_t text_scan(SDL_Scancode sc);
// Shift, Ctrl, Alt and NumLock of an SDL modifier state.
Modifiers modifiers(uint16_t sdl_mod);

// The code page 437 byte of a printable character; nullopt when the code page lacks it.
std::optional<uint8_t> typed_cp437(char32_t u);
// Code points of UTF-8 text; malformed bytes are skipped.
std::u32string decode_utf8(std::string_view s);

}  // namespace pc::sdl
