#pragma once
// PXL picture files as one command a line: ASCII 31, the body and a carriage return and line
// feed, the form that the picture editor writes and that the terminal shows line by line.
#include <string>
#include <string_view>

namespace formats {

inline constexpr std::string_view kPxlLineEnd = "\r\n";

// One file line for a body (the body is taken as it is).
std::string pxl_file_line(std::string_view body);

}  // namespace formats
