#pragma once
// The speaker's music player reads music strings with the shared music grammar (see
// formats/music.h for the language) and turns note numbers into pitches.
#include <optional>
#include <string_view>
#include <vector>

#include "formats/music.h"

namespace pc {

// Where a string leaves the player: octave, length, tempo, articulation, background.
struct MusicState : formats::MusicState {};

struct MusicNote {
  double freq;       // Hz; 0 for a rest
  double sound_s;    // how long the note sounds
  double silence_s;  // the silence after it that completes its length
};

// Frequency of note number n (1..84; 37 is middle C, 46 is A440).
double note_frequency(int n);

// Parses `text` starting from `state`. On success returns the notes and leaves the state
// where the string left it; a string that cannot be played returns nothing and leaves the
// state unchanged.
std::optional<std::vector<MusicNote>> parse_music(std::string_view text, MusicState& state);

}  // namespace pc
