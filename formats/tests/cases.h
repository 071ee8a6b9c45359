#pragma once
// The table of PXL bodies and music strings that every program speaking the language is
// tested against: the grammar itself, the terminal's interpreter (which must report an
// error exactly for the bodies marked not clean), the speaker's player and the service's
// relay filter.
#include <string_view>

#include "formats/pxl.h"

namespace formats::cases {

struct BodyCase {
  std::string_view body;
  PxlAction action;  // with sound and graphics on, on a screen of 25 rows
  bool clean;        // carried out without the error report
};

using A = PxlAction;
inline constexpr BodyCase kBodies[] = {
    // field counts: every separator ends a field, empty fields count
    {"C14 320,175 100", A::circle, true},
    {"c14 320,175 100", A::circle, true},
    {"C 14,320,175,100", A::none, true},
    {"C14,320,175,100,", A::none, true},
    {"C14,,175", A::none, true},
    {"C", A::none, true},
    {"", A::none, true},
    {"Q1 2", A::none, true},
    {"T1 1,1 2,2 3,3", A::triangle, true},
    {"T1 1,1 2,2 3,3 4", A::none, true},
    {"T1 1,1 2,2 3,3,", A::none, true},
    {",,,,,,,,,,,,,,,,,,,", A::none, true},
    {"L4 1,2 3,4", A::line, true},
    {"L4 1,2 3", A::none, true},
    {"R4/1/2/3/4", A::rectangle, true},
    {"P15 100,50", A::point, true},
    {"F2 320,175 14", A::fill, true},
    {"E14 320,175 100 2", A::ellipse, true},
    {"E2 320,230 200 .3", A::ellipse, true},
    // fields read as the PC reads numbers: up to the first character that cannot go on
    {"C14 32a,175 100", A::circle, true},
    {"C14.5 320,175 100", A::circle, true},   // 14.5 rounds to the even 14
    {"C15.5 320,175 100", A::circle, false},  // 15.5 rounds to 16
    // values the drawing layer refuses: the error report
    {"C16 100,100 50", A::circle, false},
    {"C-1 100,100 50", A::circle, false},
    {"C14 320,175 -1", A::circle, false},
    {"C14 99999,-99999 32767", A::circle, true},  // clipped, not refused
    {"L16 1,2 3,4", A::line, false},
    {"R99 1,2 3,4", A::rectangle, false},
    {"P-3 1,1", A::point, false},
    {"T16 1,1 2,2 3,3", A::triangle, false},
    {"F2 320,175 16", A::fill, false},
    {"F16 320,175 2", A::fill, false},
    {"E14 320,175 -5 2", A::ellipse, false},
    {"E14 320,175 100 -1", A::ellipse, false},
    {"E14 320,175 100 0", A::ellipse, true},
    {"A16 320,175 100 0,90", A::arc, false},
    {"A15 320,175 -1 0,90", A::arc, false},
    // viewing windows must lie on the 640 by 350 screen
    {"V1", A::view_whole, true},
    {"V2", A::none, true},
    {"V1 1", A::none, true},
    {"V1 5,5 9,9", A::view_whole, true},
    {"V1 -5,-5 9999,9", A::view_whole, true},
    {"V2 100,50 300,150", A::view_window, true},
    {"V2 300,150 100,50", A::view_window, true},
    {"V2 0,0 639,349", A::view_window, true},
    {"V2 -1,0 10,10", A::view_window, false},
    {"V2 0,-1 10,10", A::view_window, false},
    {"V2 0,0 640,10", A::view_window, false},
    {"V2 0,0 10,350", A::view_window, false},
    {"V3 100,50 300,150", A::none, true},
    // arc angles in degrees, 0 <= start <= end <= 360
    {"A15 320,175 100 0,90", A::arc, true},
    {"A15 320,175 100 360,360", A::arc, true},
    {"A15 320,175 100 0,361", A::none, true},
    {"A15 320,175 100 90,45", A::none, true},
    {"A15 320,175 100 -1,45", A::none, true},
    // direct text
    {"D0 5 10", A::direct_text, true},
    {"D1 25 80", A::direct_text, true},
    {"D16 5 10", A::none, true},
    {"D1 26 1", A::none, true},
    {"D1 1 81", A::none, true},
    {"D1 0 1", A::none, true},
    // tones: 36 < frequency < 10000, duration below 100 ticks
    {"S440,18", A::tone, true},
    {"S37,99", A::tone, true},
    {"S9999 0", A::tone, true},
    {"S36,1", A::none, true},
    {"S10000,1", A::none, true},
    {"S440,100", A::none, true},
    {"S30,5", A::none, true},
    {"S440,-1", A::tone, false},
    // sound forms
    {"MX1", A::tune, true},
    {"mx2", A::tune, true},
    {"MX3", A::music, false},
    {"M L4 CDE", A::music, true},
    {"M", A::music, true},
    {"MC8", A::music, true},
    {"MO6B#", A::music, false},
    {"MO0C-", A::music, false},
    {"MO6B", A::music, true},
    {"MB+", A::music, false},  // B+ is note 85 in octave 6, where the player may have been left
    {"MO3B+", A::music, true},
    {"MC...........", A::music, false},
    {"MC..........", A::music, true},
    {"MQ", A::music, false},
    {"M MF L4 C", A::music, false},  // foreground music would hold the terminal
    {"M MF C MB", A::music, true},
    {"BR9000", A::voice_receive, false},
    {"BR7999", A::none, true},
    {"BR10001", A::none, true},
    {"BPTALKIN.VOC", A::voice_play, false},
    {"BP..\\AUTOEXEC.BAT", A::none, true},
    {"BP", A::none, true},
    {"BQX", A::none, true},
    // wait and leave: anything after the letter is ignored
    {"W", A::wait, true},
    {"Wxyz", A::wait, true},
    {"x", A::leave, true},
};

struct MusicCase {
  std::string_view text;
  bool playable;  // from the player's state at the start (octave 4, tempo 120, L4, MN)
};

inline constexpr MusicCase kMusic[] = {
    {"", true},
    {"MB ", true},
    {kTune1, true},
    {kTune2, true},
    {"C#D-E+F4.G..", true},
    {"O0 O6 N0 N84 L1 L64 T32 T255 P1 P64", true},
    {"<<>> ml ms mn mb mf", true},
    {"N37.", true},
    {"P4..", true},
    {"C8", true},
    {"C 8 . .", true},  // blanks between items are ignored
    {"L 16 C", true},
    {"O6 B", true},
    {"O0 C", true},
    {"O0 C#", true},
    {"O6 B-", true},
    {"C..........", true},
    {"C...........", false},  // an eleventh dot
    {"O0 C-", false},         // below the lowest note
    {"O6 B+", false},         // above the highest note
    {"O6 B#", false},
    {"O7", false},
    {"O", false},
    {"N85", false},
    {"N-1", false},
    {"L0", false},
    {"L65", false},
    {"L", false},
    {"T31", false},
    {"T256", false},
    {"T", false},
    {"T99999999999999999999", false},
    {"P0", false},
    {"P65", false},
    {"C0", false},
    {"C65", false},
    {"M", false},
    {"MQ", false},
    {"X", false},
    {"H", false},
    {"C;D", false},
    {"T120 C D E ;", false},
    {"CDE!", false},
};

}  // namespace formats::cases
