#pragma once
// What each voice companion says of itself for --help and --version.
#include <string>

#include "platform/program_info.h"

namespace voice {

inline pc::ProgramInfo companion_info(std::string name, std::string usage, std::string about) {
  pc::ProgramInfo info;
  info.name = std::move(name);
  info.summary = "a voice companion of the korvel terminal";
  info.usage = std::move(usage);
  info.about = std::move(about);
  info.files =
      "  The VOC file named on the command line, in the current folder (8-bit mono\n"
      "  Creative Voice File). With PC_SOUND=off nothing is opened or heard.\n";
  info.platform = false;
  return info;
}

}  // namespace voice
