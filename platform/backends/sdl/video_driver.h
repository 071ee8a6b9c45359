#pragma once
// Whether SDL's video driver puts a window on a screen a person sees, and the words that say
// why no display could be reached.
#include <string>

namespace pc::sdl {

// True for a driver that shows windows (x11, wayland, KMSDRM, ...). The drivers SDL falls
// back to when no display answers draw into memory or nowhere (offscreen, dummy, evdev);
// they count only when SDL_VIDEODRIVER (`chosen`, may be null) asks for them by name.
bool shows_a_window(const char* driver, const char* chosen);
// "the display :99 cannot be reached", from DISPLAY and WAYLAND_DISPLAY (either may be null).
std::string unreachable_display(const char* display, const char* wayland_display);

}  // namespace pc::sdl
