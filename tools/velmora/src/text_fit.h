// Text for the terminal's 80-column screen. The terminal moves to the next
// row by itself after writing column 80, so a line of 80 columns followed by
// CR LF leaves an empty row: the service writes at most 79 columns a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::size_t kLineWidth = 79;

// Breaks `text` at blanks into pieces: the first at most `first_width`
// columns, the others at most `width`. A word longer than a line is cut.
// Always at least one piece (perhaps empty).
std::vector<std::string> wrap_text(std::string_view text, std::size_t first_width,
                                   std::size_t width = kLineWidth);

// `lead` (`lead_width` columns on screen, perhaps with colours) and `text`
// as CR LF-ended lines of at most 79 columns; later lines are indented by
// `indent` blanks.
std::string fit_lines(std::string_view lead, std::size_t lead_width, std::string_view text,
                      std::size_t indent = 2);

// The columns `s` takes on the screen: escape sequences take none.
std::size_t visible_width(std::string_view s);

}  // namespace velmora
