#pragma once
// The music language of the PC speaker, as the player plays it and the PXL M command sends
// it. Items, blanks and tabs between them ignored, letters in either case:
//   A to G   a note of the current octave; "+" or "#" raises it, "-" lowers it a semitone;
//            an optional length 1-64 (as Ln) and up to ten dots may follow
//   On       octave 0-6;  ">" and "<" one octave up or down (stopping at 6 and 0)
//   Nn       note number 0-84 (0 a rest; 37 middle C, 46 A440), dots may follow
//   Ln       length of the notes that follow, 1-64 (L4 a quarter note)
//   Tn       tempo, 32-255 quarter notes a minute
//   Pn       a rest of length 1-64, counted like Ln; dots may follow
//   ML MN MS each note sounds its full length, 7/8 or 3/4 of it
//   MB MF    the music plays in the background or the foreground
// Each dot multiplies the length by 3/2 once more. A note outside 1-84 (O0 C-, O6 B+), a
// number outside its range, an unknown item or an eleventh dot make the string unplayable.
#include <optional>
#include <string_view>
#include <vector>

namespace formats {

// Where a string leaves the player; the next string starts from there.
struct MusicState {
  int octave = 4;         // 0..6
  int length = 4;         // 1..64: L4 is a quarter note
  int tempo = 120;        // quarter notes a minute, 32..255
  int sound_eighths = 7;  // of each note that sounds: 8 legato, 7 normal, 6 staccato
  bool background = false;
};

struct MusicNote {
  int number;        // 1..84; 0 for a rest
  double sound_s;    // how long the note sounds
  double silence_s;  // the silence after it that completes its length
};

inline constexpr int kHighestNote = 84;
inline constexpr int kMostDots = 10;

// Reads `text` starting from `state`. On success returns the notes and leaves the state
// where the string left it; a string that cannot be played returns nothing and leaves the
// state unchanged.
std::optional<std::vector<MusicNote>> parse_music(std::string_view text, MusicState& state);

// True when `text` plays from a player in the background in `octave` and leaves it in the
// background, so that it never holds the program until all queued music has sounded.
bool plays_in_background(std::string_view text, int octave = MusicState{}.octave);

}  // namespace formats
