#pragma once
// Whether the terminal plays a music string: one the player takes (the shared music
// grammar, formats/music.h) that stays in the background. MF is not played: music always
// plays in the background, and a foreground string would hold the terminal until all
// queued music had sounded.
#include <string_view>

namespace korvel {

// `music` as the player gets it, "MB " in front. False for what the player refuses (an
// unknown item, a missing number, a number or note outside its range, an eleventh dot)
// and for a string that ends in the foreground.
bool music_playable(std::string_view music);

}  // namespace korvel
