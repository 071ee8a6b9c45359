#pragma once
// Key events of the window to BIOS key words. Characters come from the host's layout through
// text input; Ctrl and Alt combinations, function, navigation and keypad keys come from the
// key positions. Each key press is delivered once, whichever of the two events carries it.
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace pc::sdl {

// The window's own keys, never passed to the program; held down, they act once.
enum class WindowCommand { kToggleFullscreen, kScreenshot };

struct KeyDown {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode keycode = SDLK_UNKNOWN;
  uint16_t mod = 0;  // SDL_Keymod
  bool repeat = false;
};

struct KeyOutput {
  std::vector<KeyPress> keys;
  std::vector<WindowCommand> commands;
};

class KeyInput {
 public:
  // A key went down (auto-repeats too: the host's repeat is the typematic).
  void key_down(const KeyDown& e, KeyOutput& out);
  // Text typed, as UTF-8.
  void text(std::string_view utf8, KeyOutput& out);
  // Any other event, or the end of a batch of events: settles a key still waiting for text.
  void settle(KeyOutput& out);

 private:
  enum class Wait { kNone, kText, kTextOrAlt, kSwallow };
  Wait wait_ = Wait::kNone;
  KeyDown pending_;
  PhysKey pending_key_ = PhysKey::kNone;
};

}  // namespace pc::sdl
