#pragma once
// The texts of the paged help (ALT-H) and the information screens (ALT-I), line by line as
// they are printed from the top left of a cleared screen.
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

struct Page {
  std::vector<std::string> lines;  // "" is an empty line
  bool last_line_ends = true;      // false: the last line is printed without a line end
};

// Help pages 1 to 5. Page 1 ends with the function keys of the service Velmora
// (`system_type` 0) or with the terms-of-use notice (`system_type` 1, BIX).
std::vector<Page> help_pages(int16_t system_type);

// Information pages 1 to 6 about the service.
std::vector<Page> information_pages();

}  // namespace korvel
