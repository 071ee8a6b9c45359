#pragma once
// Execute command: one PXL body on the graphics screen and the speaker, with the switch
// between the text screen and the graphics screen and the report of commands that the
// drawing, sound or music layer refuses.
#include <string_view>

#include "korvel/multimedia/media.h"

namespace korvel {

inline constexpr std::string_view kGraphicsErrorText = ">>> Graphics/Sound Error <<<";
// Put in front of every music string, so that music plays while the terminal goes on.
inline constexpr std::string_view kBackgroundPrefix = "MB ";

// Runs one body (0..30 characters). With graphics enabled the graphics screen is entered
// first, for every body; a refused command ends in the error report, and the terminal
// goes on with the next one.
void execute_command(Media& md, std::string_view body);

// `screen_mode` kGraphicsScreen: the 640x350 screen with a text grid of `screen_rows`, whole-screen
// window, cleared; text position, saved position and graphics cursor back to 1,1; the
// screen line store blank.
void enter_graphics_screen(Media& md);
// `screen_mode` kTextScreen, the text screen, and Redraw screen from the screen line store.
void leave_graphics_screen(Terminal& t);

// Leave graphics screen, ">>> Graphics/Sound Error <<<" on the status line, a low tone,
// two seconds, Redraw screen.
void report_graphics_error(Media& md);

}  // namespace korvel
