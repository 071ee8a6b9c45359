// The escape sequences the terminal understands, as small text builders.
// Colour numbers are the ANSI ones: 0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white. Every sequence stays within the
// terminal's limit of ten characters after ESC.
#pragma once

#include <string>

namespace velmora::ansi {

inline constexpr const char* kCrLf = "\r\n";

inline std::string clear() {
  return "\x1b[2J";
}
inline std::string clear_line() {
  return "\x1b[K";
}
// Foreground (bright or not) on a background; resets what came before.
inline std::string colour(int fg, bool bright, int bg = 0) {
  return std::string("\x1b[") + (bright ? "1" : "0") + ";3" + std::to_string(fg) + ";4" +
         std::to_string(bg) + "m";
}

}  // namespace velmora::ansi
