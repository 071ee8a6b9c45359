// PXL commands as the service sends them: checking a command body before it
// goes out, and framing it for the line. The grammar is the terminal's own
// (formats/pxl.h): a body that passes check_body() is one the terminal
// executes without an error report, on a screen of 25 or 43 rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/pxl.h"

namespace velmora::pxl {

inline constexpr char kIntroducer = formats::kPxlIntroducer;
// Longest body the terminal executes; a 29th character abandons the command.
inline constexpr std::size_t kMaxBody = formats::kMaxPxlBody;
// Tones and waits one member's talk line may make the others' terminals hold.
inline constexpr double kMaxHoldPerLine = 3.0;

enum class Verdict {
  ok,
  empty,
  too_long,
  bad_character,  // a terminator or control character inside the body
  ignored,        // letter, field count or checked value that the terminal ignores
  out_of_range,   // a value the terminal reports as an error
  bad_music,      // a music string the player cannot play in the background
  sound_data,     // B commands: voice files and clips, never relayed
  too_much_hold,  // tones and waits beyond what one line may hold
};

Verdict check_body(std::string_view body);
std::string_view verdict_text(Verdict v);

// Seconds a body holds the terminal that runs it (tones and waits).
double hold_seconds(std::string_view body);

// True for M, MX1 and MX2 bodies (background music).
bool is_music(std::string_view body);
// Checks a music string (the part after the M): the terminal plays it in the
// background without an error, whatever octave earlier music left it in.
bool check_music(std::string_view music);

// ASCII 31, the body, CR LF: one command on a line of its own.
std::string frame(std::string_view body);

// One piece of a line that mixes text and commands.
struct Piece {
  bool command = false;
  std::string text;       // the body for a command, else plain text
  bool line_end = false;  // text that ended its line in a picture file
};
// Splits a line into text and commands; a command runs from ASCII 31 to the
// next "*" or the end of the line.
std::vector<Piece> split_line(std::string_view line);

// A member's talk line as the others receive it: the text, and the commands
// that pass check_body() while their tones and waits add up to no more than
// kMaxHoldPerLine, each ended by "*". `dropped` names why the last command
// left out was refused (empty when none was).
struct TalkLine {
  std::string said;
  std::string dropped;
};
TalkLine filter_talk_line(std::string_view line);

}  // namespace velmora::pxl
