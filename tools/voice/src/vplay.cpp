// VPLAY: plays a VOC file.
#include <iostream>

#include "tools/voice/src/companion_info.h"
#include "tools/voice/src/player.h"

// Differs from VOICE only in its parser: the file is a bare argument here, without /OUT:.
int main(int argc, char** argv) {
  if (auto answered = pc::answer_help_or_version(
          argc, argv,
          voice::companion_info("vplay", "VPLAY FILE [/Q]",
                                "Plays the voice clip FILE through the sound device.\n")))
    return *answered;
  std::string error;
  auto args = voice::parse_vplay(std::vector<std::string>(argv + 1, argv + argc), error);
  // Usage errors end with 2, apart from the 1 that play_file gives for a missing or unreadable
  // clip.
  if (!args) {
    std::cerr << "VPLAY: " << error << "\n";
    return 2;
  }
  return voice::play_file(*args, "VPLAY");
}
