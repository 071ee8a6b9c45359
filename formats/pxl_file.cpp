/*
 * Builds one framed command line, copying the body without checking it.
 */
#include "formats/pxl_file.h"

#include "formats/pxl.h"

namespace formats {

std::string pxl_file_line(std::string_view body) {
  std::string line(1, kPxlIntroducer);
  line += body;
  line += kPxlLineEnd;
  return line;
}

}  // namespace formats
