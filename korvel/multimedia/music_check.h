#pragma once
// Whether the music player can play a music string: the notes A to G (with "+", "#" or
// "-" and an optional length), On, "<" and ">", Nn, Ln, Tn, Pn, dots after notes and
// rests, and the modes ML, MN, MS and MB; blanks between items are ignored. MF is not
// played: music always plays in the background, and a foreground string would hold the
// terminal until all queued music had sounded.
#include <string_view>

namespace korvel {

// False for an unknown item, a missing number or a number outside its range (O 0-6,
// N 0-84, L and P and note lengths 1-64, T 32-255).
bool music_playable(std::string_view music);

}  // namespace korvel
