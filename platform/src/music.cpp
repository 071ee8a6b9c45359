/*
 * Turns the note numbers of the shared grammar's parser into pitches in hertz; durations pass
 * through, and a failed parse comes back as an empty optional.
 */
#include "music.h"

#include <cmath>

namespace pc {

double note_frequency(int n) {
  // Twelve semitones double the pitch: note 58 gives 440 * 2^(12/12) = 880.
  return 440.0 * std::pow(2.0, (n - 46) / 12.0);
}

std::optional<std::vector<MusicNote>> parse_music(std::string_view text, MusicState& state) {
  auto notes = formats::parse_music(text, state);
  if (!notes) return std::nullopt;
  std::vector<MusicNote> out;
  out.reserve(notes->size());
  for (const formats::MusicNote& n : *notes)
    out.push_back({n.number == 0 ? 0.0 : note_frequency(n.number), n.sound_s, n.silence_s});
  return out;
}

}  // namespace pc
