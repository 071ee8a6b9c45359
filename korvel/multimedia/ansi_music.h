#pragma once
// ANSI music as BBS door games send it: ESC "[" "M" or ESC "[" "N", a music string, and
// ASCII 14 (SO). Played through the music player when the platform setting PC_ANSI_MUSIC
// is on; without it the module is not built in and the stream is read as always.
//
// The rule that tells music from an ordinary sequence: the "M" or "N" must come directly
// after the "[" (no parameter in between), the character after it must begin a music item
// (a note A-G, N, O, L, T, P, M, "<", ">", a blank, or SO at once for an empty tune), and
// every further character must belong to the music language (those letters in either
// case, digits, blanks, "#", "+", "-", ".") until SO ends the tune. After ESC [ M a first
// F, B, L, N or S forms, with the M, the mode item MF, MB, ML, MN or MS (ESC [ M F is
// "MF ..."). A tune of more than kAnsiMusicLimit characters, or a character outside the
// language, abandons it: the characters held go through the escape parser exactly as
// they would without the setting, so that nothing but a complete tune reads differently.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvel/core/terminal_state.h"

namespace korvel {

struct Terminal;
struct MultimediaModule;

// Characters of one tune, "M" or "N" and SO not counted.
inline constexpr size_t kAnsiMusicLimit = 1024;

struct AnsiMusicCollector {
  enum class Phase { idle, introduced, collecting };
  Phase phase = Phase::idle;
  char form = 0;     // 'M' or 'N'
  std::string held;  // every character taken since the "[", the "M" or "N" first
};

enum class AnsiMusicStep {
  not_taken,  // not music: the escape parser takes the character
  taken,      // held for the tune
  complete,   // SO ended the tune: ansi_music_text gives it
  abandoned,  // not music after all: replay `held`, then the character, through the parser
};

// One character of an escape sequence in progress (`e` as the parser holds it).
AnsiMusicStep ansi_music_step(AnsiMusicCollector& a, const EscapeState& e, uint8_t c);

// The completed tune as the music player takes it: in the background ("MB " in front, and
// every MF of the tune made MB, since a tune in the foreground would hold the terminal).
std::string ansi_music_text(const AnsiMusicCollector& a);

// Builds ANSI music into the terminal (the escape_offer hook), playing through the
// multimedia module's speaker while sound is on in `multimedia_mode` (1 or 3). A tune that
// the player refuses is dropped without a message.
void install_ansi_music(Terminal& t, MultimediaModule& mm);

}  // namespace korvel
