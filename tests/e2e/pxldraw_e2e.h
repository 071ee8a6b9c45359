#pragma once
// Script pieces for pxldraw's end-to-end runs: the tool-bar and palette cells by number,
// clicks spaced by a short wait (as a hand clicks), and the start past the start-up screen.
#include <string>

#include "e2e_support.h"

namespace e2e::pxldraw {

// Centre of tool-bar cell k (0..19) and of palette cell k (0..15).
inline int cell_x(int k) {
  return 87 + 25 * k;
}
inline int palette_x(int k) {
  return 187 + 25 * k;
}
inline constexpr int kCellY = 362;
inline constexpr int kPaletteY = 462;

enum Cell {
  kPixelCell = 0,
  kTextCell = 1,
  kLineCell = 2,
  kArcCell = 3,
  kFillCell = 4,
  kEllipseCell = 5,
  kCircleCell = 6,
  kTriangleCell = 7,
  kRectangleCell = 8,
  kFuture1Cell = 9,
  kFuture2Cell = 10,
  kSoundCell = 11,
  kWaitCell = 12,
  kViewCell = 13,
  kMoveCell = 14,
  kUndoCell = 15,
  kLoadCell = 16,
  kSaveCell = 17,
  kNewCell = 18,
  kExitCell = 19,
};

inline std::string click(int x, int y, const char* button = "left") {
  return std::string("click ") + button + " " + std::to_string(x) + " " + std::to_string(y) +
         "\nwait 0.1\n";
}
inline std::string cell(int k) {
  return click(cell_x(k), kCellY);
}
// A press with the script's next commands (an "until" that must see what the press brings
// up) before the button is released, as a hand that holds the button while it looks.
inline std::string press_then(int x, int y, const std::string& next) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\npress left\n" + next +
         "release left\nwait 0.1\n";
}
inline std::string cell_then(int k, const std::string& next) {
  return press_then(cell_x(k), kCellY, next);
}
inline std::string colour(int k, const char* button = "left") {
  return click(palette_x(k), kPaletteY, button);
}
inline std::string mouse(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nwait 0.1\n";
}

inline const char* kPastStartUp =
    "until \"Press any key to continue\"\n"
    "key Space\n"
    "wait 0.2\n";

// Runs pxldraw in `dir` with a mouse and no sound device.
inline Run run_pxldraw(const std::string& script, const std::string& dir,
                       std::map<std::string, std::string> env = {}) {
  env.emplace("PC_SOUND", "off");
  return run_program("pxldraw", script, dir, env);
}

}  // namespace e2e::pxldraw
