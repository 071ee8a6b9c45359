#pragma once
// The PXL command language: framing constants, the body syntax (the sound forms, W and X,
// and the numeric commands cut into fields, converted, rounded, chosen by letter and field
// count and checked), which commands need sound or graphics, which commands the terminal
// runs without an error report, and how long a command holds it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

inline constexpr char kPxlIntroducer = 31;
inline constexpr std::size_t kMaxPxlBody = 28;  // a 29th character abandons the command
inline constexpr int kMaxPxlFields = 7;
inline constexpr int kPxlScreenWidth = 640;  // the graphics screen the commands draw on
inline constexpr int kPxlScreenHeight = 350;
inline constexpr double kClockTicksPerSecond = 1193180.0 / 65536.0;  // S durations

// The built-in tunes played by MX1 and MX2, and what the terminal puts in front of every
// music string.
inline constexpr std::string_view kTune1 = "T180 O2 P2 P8 L8 GGG L2 E- P24 P8 L8 FFF L2 D";
inline constexpr std::string_view kTune2 = "T120 O3 MN L8EE L4E L8EE L4E L8EGCD L2E";
inline constexpr std::string_view kBackgroundPrefix = "MB ";

enum class PxlAction {
  none,
  tune,           // MX1, MX2: `text` is the built-in tune
  music,          // M: `text` is the music string after the letter
  voice_play,     // BP: `text` is the voice file name, a plain DOS name
  voice_receive,  // BR: `whole[0]` is the clip length in bytes
  wait,           // W
  leave,          // X
  arc,            // A c x y r start end
  circle,         // C c x y r
  direct_text,    // D c line column
  ellipse,        // E c x y r aspect
  fill,           // F c x y border
  line,           // L c x1 y1 x2 y2
  point,          // P c x y
  rectangle,      // R c x1 y1 x2 y2
  tone,           // S frequency ticks
  triangle,       // T c x1 y1 x2 y2 x3 y3
  view_whole,     // V1, or V with first field 1 and five fields
  view_window,    // V2 x1 y1 x2 y2
};

struct PxlCommand {
  PxlAction action = PxlAction::none;
  std::array<int16_t, kMaxPxlFields> whole{};  // fields rounded to 16-bit integers
  std::array<double, kMaxPxlFields> real{};    // fields as read
  std::string text;
};

// Reads a body as it is executed with sound and graphics enabled on a screen of
// `screen_rows` text rows (D's line is checked against it). The empty body and every body
// that is malformed or fails the checks of its command give `none`.
PxlCommand parse_pxl_body(std::string_view body, int screen_rows);

// The action in `multimedia_mode` (0 off, 1 sound, 2 graphics, 3 both): the sound forms and
// S need sound, the drawing commands and D need graphics, W and X any mode but 0.
PxlAction action_in_mode(PxlAction action, int multimedia_mode);

// True when the terminal carries out `cmd` without the error report: the values that reach
// the drawing and sound layer are ones it takes (colours 0-15, radii and ellipse aspects
// from 0, windows on the graphics screen, tones of 0 ticks or more) and music plays in the
// background from whatever octave earlier strings left the player in. Commands that do
// nothing are clean; voice commands reach outside the screen and never count as clean.
bool pxl_runs_cleanly(const PxlCommand& cmd);

// Seconds `cmd` holds the terminal: a tone its length, a wait one second, all else none
// (music plays in the background).
double pxl_hold_seconds(const PxlCommand& cmd);

}  // namespace formats
