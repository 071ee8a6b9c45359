/*
 * Judges an SDL driver by name alone and words the failure from two display settings, treating
 * null and empty strings alike.
 */
#include "video_driver.h"

#include <strings.h>

namespace pc::sdl {

bool shows_a_window(const char* driver, const char* chosen) {
  if (!driver || !*driver) return false;
  // Must precede the list below, or a chosen "dummy" would be refused.
  if (chosen && *chosen && strcasecmp(driver, chosen) == 0) return true;
  for (const char* memory_only : {"offscreen", "dummy", "evdev"})
    if (strcasecmp(driver, memory_only) == 0) return false;
  return true;
}

std::string unreachable_display(const char* display, const char* wayland_display) {
  bool x = display && *display;
  bool wayland = wayland_display && *wayland_display;
  if (!x && !wayland) return "DISPLAY is not set";
  std::string names;
  if (x) names = std::string("the display ") + display;
  // With only Wayland set, names is still empty here, so " and " is left out.
  if (wayland) names += std::string(x ? " and " : "") + "the Wayland display " + wayland_display;
  return names + " cannot be reached";
}

}  // namespace pc::sdl
