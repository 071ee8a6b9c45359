/*
 * These codes are matched by the dispatcher, index its command table and enter its arithmetic,
 * which takes kF1 to kF10 and kShiftF2 to kShiftF10 as unbroken runs.
 */
#pragma once
// Scan codes of the extended keys the terminal knows (NUL + scan code from the keyboard).
#include <cstdint>

namespace korvel::scan {

inline constexpr uint8_t kAltQ = 16, kAltE = 18, kAltR = 19, kAltT = 20, kAltU = 22, kAltI = 23,
                         kAltO = 24, kAltP = 25;
inline constexpr uint8_t kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltL = 38;
inline constexpr uint8_t kAltZ = 44, kAltC = 46, kAltM = 50;
// F11 and F12 don't continue the run that ends at 68, so a macro number computed from them needs
// its own offset.
inline constexpr uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kShiftF1 = 84, kShiftF2 = 85, kShiftF10 = 93;
inline constexpr uint8_t kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132;
inline constexpr uint8_t kAlt1 = 120, kAlt2 = 121, kAlt3 = 122, kAlt4 = 123, kAlt9 = 128,
                         kAlt0 = 129, kAltMinus = 130, kAltEquals = 131;

}  // namespace korvel::scan
