#pragma once
// Body syntax of PXL commands: the sound forms, W and X, and the numeric commands cut
// into fields, converted, rounded and checked. The result says what to carry out; a body
// that is malformed or fails its checks gives `none`.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

enum class PxlAction {
  none,
  tune,           // MX1, MX2: `text` is the built-in tune
  music,          // M: `text` is the music string after the letter
  voice_play,     // BP: `text` is the voice file name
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

inline constexpr int kMaxPxlFields = 7;

struct PxlCommand {
  PxlAction action = PxlAction::none;
  std::array<int16_t, kMaxPxlFields> whole{};  // fields rounded to 16-bit integers
  std::array<double, kMaxPxlFields> real{};    // fields as read
  std::string text;
};

// The built-in tunes played by MX1 and MX2.
inline constexpr std::string_view kTune1 = "T180 O2 P2 P8 L8 GGG L2 E- P24 P8 L8 FFF L2 D";
inline constexpr std::string_view kTune2 = "T120 O3 MN L8EE L4E L8EE L4E L8EGCD L2E";

// Reads a body as it would be executed in `multimedia_mode` (0..3) on a screen of
// `screen_rows` rows. Sound forms need modes 1 or 3, drawing and D need 2 or 3, W and X
// any mode but 0. The empty body gives `none`.
PxlCommand parse_body(std::string_view body, int16_t multimedia_mode, int16_t screen_rows);

}  // namespace korvel
