#pragma once
// The settings of the parameters screen as values that the arrows step: the target frame
// time, the horizon, the shadow time among the shadow files found, and the display type.
#include <array>
#include <cstdint>
#include <string>

#include "skyrun/render/view_state.h"
#include "skyrun/terrain/terrain_format.h"

namespace skyrun {

// One flag per shadow time of the terrain's table: its file was found at start-up.
using ShadowAvailable = std::array<bool, kShadowTimeCount>;
inline constexpr int kNoShadow = -1;

// Marks every time whose file is among `names` (names matching KELD*.SDW; others ignored).
template <class Names>
ShadowAvailable find_shadow_times(const Names& names);
// The time shown for an index: " 6:30", "10:30", "12:30", " 1:00" ...; "   NO" for none.
std::string shadow_time_text(int index);
// The next (right arrow) or previous (left) available time: NO, the first time, each later
// one, back to NO after the last.
int next_shadow_time(const ShadowAvailable& found, int index);
int previous_shadow_time(const ShadowAvailable& found, int index);

// Cycle time: left lowers by cycle_tol, not below 0.1; right raises, not above 2.0; then the
// tolerance follows the new value.
void cycle_time_left(Lod& lod);
void cycle_time_right(Lod& lod);
// Horizon: the far limit of the walk in steps that grow with the distance.
void horizon_left(Lod& lod);
void horizon_right(Lod& lod);
// The display type: a VGA machine switches between the VGA and the EGA screen; an EGA machine
// stays on EGA.
bool toggle_display_type(bool machine_vga, bool vga);

// Implementation of the template.
template <class Names>
ShadowAvailable find_shadow_times(const Names& names) {
  ShadowAvailable found{};
  for (const std::string& name : names) {
    if (name.size() < 8) continue;
    int number = 0;
    bool digits = true;
    for (size_t i = 4; i < 8; ++i) {
      char c = name[i];
      if (c < '0' || c > '9') digits = false;
      number = number * 10 + (c - '0');
    }
    if (!digits) continue;
    int index = shadow_time_index(number);
    if (index >= 0) found[static_cast<size_t>(index)] = true;
  }
  return found;
}

}  // namespace skyrun
