#pragma once
// What skyrun shows before the first frame and after the last: the display check and its
// messages, the tour-file message, the title screen with its two stereo pictures, the
// introduction pages with the choice between the canned tour and free flight, the closing
// screens and the catch-all error screen.
#include <string>

#include "skyrun/flight/skyrun_state.h"

namespace skyrun {

enum class DisplayCheck { kVga, kEga, kNoAdapter, kTooLittleMemory };

// Asks the video BIOS: the display combination (VGA), else the EGA information with a marker
// preset where the colour/mono answer comes back.
DisplayCheck check_display(pc::Machine& m);

// Returns when `seconds` have passed or at once when a key is pressed (the key is used up).
void wait_or_key(pc::Machine& m, double seconds);

// The start-up from the display check to the choice on the last introduction page. False
// when the display check failed (its message was shown and a key pressed). Throws
// pc::RuntimeError when the terrain cannot be used (the error screen follows).
bool run_start_up(Skyrun& s);

// Parts of the start-up, in their order.
void show_display_message(pc::Machine& m, DisplayCheck check);
void open_tour_file(Skyrun& s);  // the message when the tour file is missing
void set_up_screen(Skyrun& s, bool vga);
void draw_title_screen(Skyrun& s);
void open_terrain(Skyrun& s);  // the block cache, shadow times and the start altitude
// The introduction pages; the last one asks for the mode: true for the canned tour.
bool show_introduction(Skyrun& s);

// The two closing pages, then the program ends (the caller returns).
void show_closing_screens(pc::Machine& m);
// The catch-all error screen: the error number and the projection's last values, a key,
// then back to the text screen.
void show_error_screen(Skyrun& s, int error_number, const std::string& detail);

// `text` in lines of at most `width` characters, broken at blanks; a longer word is cut.
std::vector<std::string> wrap_words(std::string_view text, size_t width);

// The names of the files in `dir` that match a DOS pattern such as "KELD*.SDW".
std::vector<std::string> matching_files(const std::filesystem::path& dir, std::string_view pattern);

}  // namespace skyrun
