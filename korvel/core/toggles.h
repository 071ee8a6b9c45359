#pragma once
// The small toggles of the keyboard: multimedia (ALT-O), screen size (ALT-=), system type
// (ALT-minus) and the graphics cursor's blink period (ALT-9 slower, ALT-0 faster).
#include <cstdint>
#include <string_view>

namespace korvel {

struct Terminal;

// 3 -> 2 -> 1 -> 0 -> 3.
int16_t next_multimedia_mode(int16_t mode);
std::string_view multimedia_message(int16_t mode);

void multimedia_toggle(Terminal& t);
void screen_size_toggle(Terminal& t);
void system_type_toggle(Terminal& t);
void blink_slower(Terminal& t);  // doubles `blink_period` up to 16384
void blink_faster(Terminal& t);  // halves it down to 2

}  // namespace korvel
