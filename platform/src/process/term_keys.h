#pragma once
// What a terminal sends for a PC key word. Keys whose bytes depend on the modes the
// program in the terminal has set (cursor keys, keypad, function keys) are encoded by
// libvterm; control characters go as their bytes.
#include <vterm.h>

#include <cstdint>
#include <string>

#include "platform/keyboard.h"

namespace pc::term {

struct TermKey {
  enum class Kind { kNone, kBytes, kKey, kChar };
  Kind kind = Kind::kNone;
  std::string bytes;              // kBytes
  VTermKey key = VTERM_KEY_NONE;  // kKey
  uint32_t ch = 0;                // kChar: a Unicode character
  VTermModifier mod = VTERM_MOD_NONE;
};

TermKey translate_key(KeyPress k);

// Sends a translated key: bytes are appended to `out`, keys and characters go through the
// terminal, whose output callback is expected to append to the same place.
void send_key(VTerm* vt, const TermKey& k, std::string& out);

}  // namespace pc::term
