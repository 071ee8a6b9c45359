#pragma once
// Screenshots taken from the window: numbered PNG files SCREEN01.PNG, SCREEN02.PNG, ...
#include <string>

namespace pc::sdl {

// The first SCREENnn.PNG in `dir` (the current directory when empty) that does not exist yet.
std::string next_screenshot_path(const std::string& dir);

}  // namespace pc::sdl
