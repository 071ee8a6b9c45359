#pragma once
// The music-string language of the speaker: notes A-G with #, + or - and an optional length,
// On, < and >, Nn, Ln, Tn, Pn, dots, ML, MN, MS (articulation), MB and MF (background or
// foreground). Blanks between items are ignored; letters may be lower case.
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

struct MusicState {
  int octave = 4;         // 0..6
  int length = 4;         // 1..64: L4 is a quarter note
  int tempo = 120;        // quarter notes a minute, 32..255
  int sound_eighths = 7;  // of each note that sounds: 8 legato, 7 normal, 6 staccato
  bool background = false;
};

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
