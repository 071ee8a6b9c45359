// PXL commands as the service sends them: checking a command body before it
// goes out, and framing it for the line. A body that passes check_body() is
// one the terminal executes without an error report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::pxl {

inline constexpr char kIntroducer = 31;
// Longest body the terminal executes; a 29th character abandons the command.
inline constexpr std::size_t kMaxBody = 28;

enum class Verdict {
  ok,
  empty,
  too_long,
  bad_character,  // a terminator or control character inside the body
  unknown,        // letter or field count that the terminal ignores
  bad_number,     // a field that is not a plain number
  out_of_range,   // a value the terminal refuses or reports as an error
  bad_music,      // a music string the player cannot play
  sound_data,     // B commands: voice files and clips, never relayed
};

Verdict check_body(std::string_view body);
std::string_view verdict_text(Verdict v);

// True for M, MX1 and MX2 bodies (background music).
bool is_music(std::string_view body);
// Checks a music string (the part after the M).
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

}  // namespace velmora::pxl
