#pragma once
// ALT-G: pictures made by the user. When the picture editor PXLDRAW.EXE can be started, it
// runs while the terminal's window steps aside; otherwise the built-in graphics design
// system: a coordinate grid on the graphics screen, PXL bodies typed one at a time into
// the picture list and the whole picture redrawn after each, star commands to list, delete,
// load and save GRAPHICS.PXL, and "*E" to end.
#include <cstdint>
#include <string>
#include <string_view>

#include "korvel/core/stores.h"
#include "korvel/multimedia/media.h"

namespace korvel {

struct Terminal;

inline constexpr std::string_view kDesignFile = "GRAPHICS.PXL";
inline constexpr std::string_view kEditorProgram = "PXLDRAW.EXE";

// The grid: a body for the interpreter and the label written where it leaves the text
// position (empty: none).
struct GridStep {
  std::string_view body;
  std::string_view label;
};
inline constexpr int kGridSteps = 29;
extern const GridStep kGrid[kGridSteps];

// What a line typed at "Graphics command : " asks for, compared upper-cased.
enum class DesignInput { help, delete_last, end, get, list, command };
DesignInput classify_design_input(std::string_view upper_cased);

// The bytes of GRAPHICS.PXL for the picture list: each entry as ASCII 31, the entry without
// trailing blanks, CR LF.
std::string design_file_text(const PictureList& list);

// ALT-G.
void graphics_design(Media& md);
// The design system itself, until "*E".
void design_system(Media& md);

}  // namespace korvel
